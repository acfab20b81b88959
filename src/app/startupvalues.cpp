/*
 * Defines the one StartupValues instance that the header declares extern.
 */
#include "app/startupvalues.h"

namespace lanyi {
StartupValues Startup;
}
