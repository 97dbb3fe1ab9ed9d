// The printer application's system: where it listens (loopback unless told otherwise), its
// spool and state files, logging and PAPPL's authentication options, all from the
// `-o NAME=VALUE` options of `pinprint-app server`.
#pragma once

#include <pappl/pappl.h>

namespace app {

// PAPPL's system callback.
pappl_system_t* createSystem(int optionCount, cups_option_t* options, void* context);

}  // namespace app
