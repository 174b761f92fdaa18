// The reader of a file backup's manifest on any bytes: a manifest it accepts is written back to the
// same text and read again to the same files.
#include "common/BackupManifest.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const kfs::BackupManifest manifest = kfs::BackupManifest::parse(bytes, QStringLiteral("Manifest.txt"));
        const kfs::BackupManifest again = kfs::BackupManifest::parse(manifest.text(), QStringLiteral("again"));
        if (again.files() != manifest.files() || again.version() != manifest.version())
            std::abort();
    } catch (const kfs::FileError &) {
    }
    return 0;
}
