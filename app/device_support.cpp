// PAPPL 1.3.1 adds a file: device only when it can write the file already, and answers a
// file that does not exist yet with "Unsupported smi55357-device-uri uri value.". Create-
// Printer asks papplDeviceIsSupported through the library's symbol table, after the
// requester has been authorized and the request screened (app/access_control.cpp), so the
// server program provides it: a file device in the allowed folder is made there first, and
// PAPPL's own check then finds it.
#include <dlfcn.h>
#include <pappl/pappl.h>

#include <cstdio>
#include <string>

#include "app/app_names.hpp"
#include "app/file_device.hpp"

extern "C" bool papplDeviceIsSupported(const char* uri) {
    using IsSupported = bool (*)(const char*);
    static const auto library =
        reinterpret_cast<IsSupported>(::dlsym(RTLD_NEXT, "papplDeviceIsSupported"));
    if (!library || !uri) return false;
    if (std::string error; !app::makeMissingFileDevice(uri, &error)) {
        std::fprintf(stderr, "%s: %s\n", app::kAppName, error.c_str());
        return false;
    }
    return library(uri);
}
