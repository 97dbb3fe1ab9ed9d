#include "app/identify.hpp"

namespace app {

namespace {

constexpr unsigned char kBell = 0x07;

}  // namespace

void identifyPrinter(pappl_printer_t* printer, pappl_identify_actions_t actions,
                     const char* /*message*/) {
    if (!(actions & PAPPL_IDENTIFY_ACTIONS_SOUND)) return;
    // Nothing when the device is busy printing a job or cannot be reached.
    pappl_device_t* device = papplPrinterOpenDevice(printer);
    if (!device) return;
    papplDeviceWrite(device, &kBell, 1);
    papplDeviceFlush(device);
    papplPrinterCloseDevice(printer);
}

}  // namespace app
