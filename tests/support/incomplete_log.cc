// A logging library with every entry point but KelvoLog_configure.
#include <subcontainer/kelvo_logging.h>

extern "C" {

void KelvoLog_close(void) {}

bool KelvoLog_isEnabled(void) { return true; }

void KelvoLog_write(const char*, const char*, int32_t, const char*, va_list*) {}

}  // extern "C"
