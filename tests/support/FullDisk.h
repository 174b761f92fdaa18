#pragma once

#include <csignal>
#include <sys/resource.h>

namespace kvl::test {

// While it lives, no file of this process can grow past the given size: a write beyond it fails
// as it does on a full disk (the kernel refuses it with an error, and no signal ends the program).
class FullDisk
{
public:
    explicit FullDisk(rlim_t bytes)
    {
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = nullptr;
};

} // namespace kvl::test
