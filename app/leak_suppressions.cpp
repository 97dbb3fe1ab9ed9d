// Under LeakSanitizer (the sanitizer build), PAPPL's main loop and libcups leave blocks of
// their own unreleased at exit, which are theirs and not ours to free: leaks whose stack runs
// through those libraries are not reported. Without the sanitizer nothing calls this.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libpappl.so\n"
           "leak:libcups.so\n";
}
