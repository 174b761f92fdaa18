// The restore program's reader of the backup profile (Pro01.pr) on any bytes.
#include "FuzzFile.h"
#include "RestoreFiles.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        (void)rst::readProfile(fuzzFile(data, size, "Pro01.pr"));
    } catch (const rst::RestoreError &) {
    }
    return 0;
}
