/*
 * Owns the shared entry table; as a static object, every slot starts null.
 */
#include "engine/core/entry_table.h"

namespace {

EntryTable g_entries;

}  // namespace

EntryTable& Entries() { return g_entries; }
