#!/usr/bin/env python3
"""The printer application under load: a private server on loopback, 4 printers (two
24-pin, two 9-pin, each with a folder device of its own), 16 clients sending at once, in
ROUNDS rounds of JOBS jobs each: text, PWG raster (Ghostscript's pwgraster at the
printer's resolution), PNG and JPEG. Every job's output is compared with what the same
document printed alone on the same printer. Reported:

  jobs/s    jobs of a round / (time from its first request to its last job done)
  drain     time from a round's last request answered to its last job done
  memory    the server's resident size after each round, in KiB
  kept      the finished jobs the server keeps in its printers' histories after each round
            (PAPPL keeps a printer's last 100 and those of the last minute), so that the
            memory is seen to follow the history and level off once jobs leave it

  python3 bench/app_load_bench.py [BUILD] [ROUNDS] [JOBS]
"""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

PRINTERS = [("p0", "lq-180", "180"), ("p1", "fx-120", "120x72"),
            ("p2", "lq-180", "180"), ("p3", "fx-120", "120x72")]
CLIENTS = 16


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def print_job_test(folder, name, path, fmt):
    test = os.path.join(folder, name + ".test")
    with open(test, "w") as f:
        f.write("{\n OPERATION Print-Job\n GROUP operation-attributes-tag\n"
                " ATTR charset attributes-charset utf-8\n"
                " ATTR naturalLanguage attributes-natural-language en\n"
                " ATTR uri printer-uri $uri\n ATTR name requesting-user-name $user\n"
                f" ATTR name job-name {name}\n ATTR mimeMediaType document-format {fmt}\n"
                f" FILE {path}\n STATUS successful-ok\n}}\n")
    return test


def completed_jobs_test(folder):
    test = os.path.join(folder, "completed.test")
    with open(test, "w") as f:
        f.write("{\n OPERATION Get-Jobs\n GROUP operation-attributes-tag\n"
                " ATTR charset attributes-charset utf-8\n"
                " ATTR naturalLanguage attributes-natural-language en\n"
                " ATTR uri printer-uri $uri\n ATTR keyword which-jobs completed\n"
                " ATTR keyword requested-attributes job-id\n STATUS successful-ok\n}\n")
    return test


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    jobs = int(sys.argv[3]) if len(sys.argv) > 3 else 400
    app = os.path.abspath(os.path.join(build, "bin", "pinprint-app"))
    module = os.path.abspath(os.path.join(build, "bin", "libpinprint_driver.so"))
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = tempfile.mkdtemp(prefix="pinprint-load-")
    env = dict(os.environ, SNAP_COMMON=folder, HOME=folder, TMPDIR=folder,
               PINPRINT_MODULE=module)
    port = free_port()
    server = subprocess.Popen(
        [app, "server", "-o", f"server-port={port}", "-o", f"spool-directory={folder}/spool",
         "-o", f"state-file={folder}/state", "-o", f"log-file={folder}/log", "-o",
         "log-level=warn", "-o", f"file-device-folder={folder}"], env=env)
    try:
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            with socket.socket() as s:
                if s.connect_ex(("127.0.0.1", port)) == 0:
                    break
            time.sleep(0.05)
        uri = {}
        documents = {}
        text = os.path.join(folder, "letter.txt")
        with open(text, "w") as f:
            f.write("Dear reader,\n\n" + "many clients, one printer at a time.\n" * 20)
        inputs = os.path.join(source, "tests", "inputs", "print_job")
        for name, profile, dpi in PRINTERS:
            out = os.path.join(folder, "out-" + name)
            os.mkdir(out)
            subprocess.run([app, "add", name, "--profile", profile, "--device-uri",
                            f"file://{out}/"], env=env, check=True, capture_output=True)
            uri[name] = f"ipp://localhost:{port}/ipp/print/{name}"
            pwg = os.path.join(folder, f"page-{dpi}.pwg")
            if not os.path.exists(pwg):
                subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER",
                                "-sDEVICE=pwgraster", f"-r{dpi}", "-dDEVICEWIDTHPOINTS=252",
                                "-dDEVICEHEIGHTPOINTS=81", "-dFIXEDMEDIA",
                                f"-sOutputFile={pwg}", "-c",
                                "/Courier 14 selectfont 10 40 moveto (load test) show "
                                "4 setlinewidth 10 10 moveto 240 70 lineto stroke showpage"],
                               check=True, capture_output=True)
            documents[name] = [(text, "text/plain"), (pwg, "image/pwg-raster"),
                               (os.path.join(inputs, "interlaced-rgb.png"), "image/png"),
                               (os.path.join(inputs, "progressive.jpg"), "image/jpeg")]

        def send(printer, test):
            result = subprocess.run(["ipptool", "-T", "60", "-t", uri[printer], test], env=env,
                                    capture_output=True)
            return result.returncode == 0

        def drained():
            for name, _, _ in PRINTERS:
                out = subprocess.run([app, "jobs", "-d", name], env=env, capture_output=True,
                                     text=True, timeout=60).stdout
                if re.search(r"(^|\n)\d+ +(pending|processing|held) ", out):
                    return False
            return True

        def wait_drained(limit):
            end = time.monotonic() + limit
            while time.monotonic() < end:
                if drained():
                    return True
                time.sleep(0.1)
            return False

        completed_test = completed_jobs_test(folder)

        def kept_jobs():
            kept = 0
            for name, _, _ in PRINTERS:
                out = subprocess.run(["ipptool", "-tv", uri[name], completed_test], env=env,
                                     capture_output=True, text=True, timeout=60).stdout
                kept += len(re.findall(r"job-id \(integer\)", out))
            return kept

        alone = {}
        for name, _, _ in PRINTERS:
            for d, (path, fmt) in enumerate(documents[name]):
                job = f"alone-{name}-{d}"
                assert send(name, print_job_test(folder, job, path, fmt)), job
                assert wait_drained(60), job
                with open(os.path.join(folder, "out-" + name, job + ".prn"), "rb") as f:
                    alone[(name, d)] = f.read()

        print(f"{'round':>5} {'jobs':>5} {'jobs/s':>7} {'drain s':>8} {'server KiB':>11} "
              f"{'kept':>6} {'wrong':>6}", flush=True)
        for r in range(rounds):
            plan = []
            for k in range(jobs):
                name = PRINTERS[k % len(PRINTERS)][0]
                d = (k // len(PRINTERS)) % 4
                job = f"r{r}-{k}"
                path, fmt = documents[name][d]
                plan.append((name, d, job, print_job_test(folder, job, path, fmt)))
            refused = []
            start = time.monotonic()

            def client(c):
                for name, _, job, test in plan[c::CLIENTS]:
                    if not send(name, test):
                        refused.append(job)

            threads = [threading.Thread(target=client, args=(c,)) for c in range(CLIENTS)]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
            answered = time.monotonic()
            if not wait_drained(600):
                print("the jobs did not drain within 10 minutes")
                return 1
            done = time.monotonic()
            wrong = len(refused)
            for name, d, job, _ in plan:
                path = os.path.join(folder, "out-" + name, job + ".prn")
                if not os.path.exists(path) or open(path, "rb").read() != alone[(name, d)]:
                    wrong += 1
            print(f"{r + 1:>5} {jobs:>5} {jobs / (done - start):>7.1f} {done - answered:>8.2f} "
                  f"{resident_kib(server.pid):>11} {kept_jobs():>6} {wrong:>6}", flush=True)
            for name, _, _ in PRINTERS:
                out = os.path.join(folder, "out-" + name)
                for entry in os.listdir(out):
                    if entry.startswith(f"r{r}-"):
                        os.unlink(os.path.join(out, entry))
        return 0
    finally:
        subprocess.run([app, "shutdown"], env=env, capture_output=True, timeout=60)
        try:
            server.wait(timeout=30)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
