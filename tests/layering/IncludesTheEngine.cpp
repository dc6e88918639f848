// Built as if it were part of a library above the store (see
// tests/CMakeLists.txt): it must not build, because the engine stays inside
// the store.
#include "store/Database.h"

int EngineLeaked() {
    return 1;
}
