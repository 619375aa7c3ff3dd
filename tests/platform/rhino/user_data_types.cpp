/*
 * Gives two user data classes their class ids in one source file.
 */
#include "rhino_test_support.h"

namespace rhino_test {

ON_OBJECT_IMPLEMENT(TravellingData, "ON_UserData", "0D6A3B7E-51C4-4E0B-9F1A-2C8E5D7B9A31")
ON_OBJECT_IMPLEMENT(StayingData, "ON_UserData", "6F2D8C41-3B9E-4A57-8D0C-E1F4A2B6C793")

} // namespace rhino_test
