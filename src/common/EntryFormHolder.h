#pragma once

namespace kvl {

// The holder of the entry form. A command that changes what an open form stands on (the
// categories, the data files, the password) has it closed first: the form is unloaded and the
// control pad comes back on.
class EntryFormHolder
{
public:
    virtual ~EntryFormHolder() = default;
    virtual void closeEntryForm() = 0;
};

} // namespace kvl
