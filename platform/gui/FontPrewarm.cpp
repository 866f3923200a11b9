/*
 * Loads fontconfig's configuration on a thread that Wait() or destruction joins.
 */
#include "FontPrewarm.h"

#include <fontconfig/fontconfig.h>

FontPrewarm::FontPrewarm() : worker_([] { FcInit(); }) {}

FontPrewarm::~FontPrewarm() {
    Wait();
}

void FontPrewarm::Wait() {
    if (worker_.joinable()) worker_.join();
}
