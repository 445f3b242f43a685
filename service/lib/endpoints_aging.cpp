#include "service.h"
namespace service {
void addAgingEndpoints(Routes&) {}
}
