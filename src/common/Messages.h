#pragma once

namespace kvl {

class Services;

// The messages that several commands show with the same words.

// "No records available to perform this task": a command that needs an entry found none.
void showNoRecords(Services &services);

} // namespace kvl
