#pragma once

#include "common/EntryFormHolder.h"

namespace kvl::test {

// An entry form's holder that counts the closes it is asked for.
struct EntryFormCounter : EntryFormHolder
{
    int closed = 0;
    void closeEntryForm() override { ++closed; }
};

} // namespace kvl::test
