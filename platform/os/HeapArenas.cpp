#include "HeapArenas.h"

#include <malloc.h>

void ShareOneHeapArena() {
#ifdef M_ARENA_MAX  // the GNU C library's
    mallopt(M_ARENA_MAX, 1);
#endif
}
