#include "service.h"
namespace service {
void addCardEndpoints(Routes&) {}
}
