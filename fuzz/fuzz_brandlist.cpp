// The brand list reader (Brnd.brd) on any bytes.
#include "FuzzFile.h"
#include "records/BrandList.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList brands = kvl::openBrands(fuzzFile(data, size, "Brnd.brd"));
    if (!brands.isEmpty()) {
        const QString typed = brands.front().left(3);
        kvl::completeBrand(brands, typed, int(typed.size()));
    }
    return 0;
}
