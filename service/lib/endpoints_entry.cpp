#include "service.h"
namespace service {
void addEntryEndpoints(Routes&) {}
}
