#pragma once

// Included by the headers of the engine layer (Database, Statement, RowSet,
// the busy retry, the layout upgrades). Only the store itself and the tests
// that reach into a file (to hold it busy, to damage it) are built with
// PN_STORE_ENGINE: a window or rule above the store that includes one of
// these headers does not build. Above the store, files are reached through
// the store's typed commands, which leaves room for a second engine behind
// them.
#ifndef PN_STORE_ENGINE
#error "The database engine is used only inside src/store: call a store command instead."
#endif
