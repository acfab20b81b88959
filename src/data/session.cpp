#include "data/session.h"

namespace lanyi {
TUser CurrentUser;
}
