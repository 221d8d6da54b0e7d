#include "crashhandler/CrashHandler.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/ucontext.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace crashhandler {

namespace {

int g_folder = -1;
char g_fileName[256];
char g_header[256];
char g_programName[128];

// A fixed-size text built without allocation.
struct Text {
    char data[1024];
    size_t size = 0;
    void add(const char* s) {
        while (*s && size < sizeof data) data[size++] = *s++;
    }
    void hex(uint64_t value, int width) {
        char digits[17];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 15];
            value >>= 4;
        } while (value && n < 16);
        while (n < width) digits[n++] = '0';
        while (n) {
            char c[2] = {digits[--n], 0};
            add(c);
        }
    }
    void right(const char* s, size_t width) {
        size_t length = std::strlen(s);
        while (length < width--) add(" ");
        add(s);
    }
    void decimal(uint64_t value) {
        char digits[21];
        int n = 0;
        do {
            digits[n++] = char('0' + value % 10);
            value /= 10;
        } while (value);
        while (n) {
            char c[2] = {digits[--n], 0};
            add(c);
        }
    }
    // Into the report (when it could be opened) and, as a copy, to the standard error stream.
    void flush(int fd) {
        if (fd >= 0) writeAll(fd);
        writeAll(STDERR_FILENO);
        size = 0;
    }

private:
    void writeAll(int fd) const {
        size_t done = 0;
        while (done < size) {
            ssize_t n = ::write(fd, data + done, size - done);
            if (n <= 0) break;
            done += size_t(n);
        }
    }
};

const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

struct ModuleSearch {
    uintptr_t address;
    const char* name;
    uintptr_t base;
};

void moduleRange(const dl_phdr_info* info, uintptr_t& low, uintptr_t& high) {
    low = UINTPTR_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& h = info->dlpi_phdr[i];
        if (h.p_type != PT_LOAD) continue;
        uintptr_t from = info->dlpi_addr + h.p_vaddr;
        if (from < low) low = from;
        if (from + h.p_memsz > high) high = from + h.p_memsz;
    }
}

const char* moduleName(const dl_phdr_info* info) {
    return info->dlpi_name && *info->dlpi_name ? baseName(info->dlpi_name) : g_programName;
}

int findModule(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<ModuleSearch*>(data);
    uintptr_t low, high;
    moduleRange(info, low, high);
    if (search->address >= low && search->address < high) {
        search->name = moduleName(info);
        search->base = low;
        return 1;
    }
    return 0;
}

int listModule(dl_phdr_info* info, size_t, void* data) {
    int fd = *static_cast<int*>(data);
    uintptr_t low, high;
    moduleRange(info, low, high);
    if (high == 0) return 0;
    Text line;
    line.right(moduleName(info), 12);
    line.add(" : ");
    line.hex(low, 8);
    line.add("-");
    line.hex(high, 8);
    line.add("\n");
    line.flush(fd);
    return 0;
}

const char* faultText(int sig, const siginfo_t* info);

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGTRAP: return "SIGTRAP";
    case SIGABRT: return "SIGABRT";
    default: return nullptr;
    }
}

// The one sentence on what happened; false for a signal this handler does not know.
bool describe(Text& t, int sig, const siginfo_t* info) {
    if (sig == SIGABRT && (info->si_code > 0 || info->si_pid == ::getpid())) {
        t.add("The program ended itself through abort (SIGABRT): it found a state it cannot go on from.");
        return true;
    }
    const char* name = signalName(sig);
    if (!name) return false;
    if (info->si_code <= 0) {
        // Sent by a process, not raised by a fault.
        t.add("The signal ");
        t.add(name);
        t.add(" was sent to the program by process ");
        t.decimal(uint64_t(info->si_pid));
        t.add(".");
        return true;
    }
    t.add(faultText(sig, info));
    return true;
}

const char* faultText(int sig, const siginfo_t* info) {
    switch (sig) {
    case SIGSEGV:
        return "The thread tried to read from or write to a virtual address for which it does not have the "
               "appropriate access.";
    case SIGBUS:
        return "The thread tried to read or write data that is misaligned on hardware that does not provide "
               "alignment. For example, 16-bit values must be aligned on 2-byte boundaries; 32-bit values on "
               "4-byte boundaries, and so on.";
    case SIGILL:
        return info->si_code == ILL_PRVOPC ? "The thread tried to execute an instruction whose operation is not "
                                             "allowed in the current machine mode."
                                           : "The thread tried to execute an invalid instruction.";
    case SIGTRAP:
        return info->si_code == TRAP_TRACE ? "A trace trap or other single-instruction mechanism signaled that one "
                                             "instruction has been executed."
                                           : "A breakpoint was encountered.";
    case SIGFPE:
        switch (info->si_code) {
        case FPE_INTDIV: return "The thread tried to divide an integer value by an integer divisor of zero.";
        case FPE_INTOVF: return "The result of an integer operation caused a carry out of the most significant bit of the result.";
        case FPE_FLTDIV: return "The thread tried to divide a floating-point value by a floating-point divisor of zero.";
        case FPE_FLTOVF: return "The exponent of a floating-point operation is greater than the magnitude allowed by the corresponding type.";
        case FPE_FLTUND: return "The exponent of a floating-point operation is less than the magnitude allowed by the corresponding type.";
        case FPE_FLTRES: return "The result of a floating-point operation cannot be represented exactly as a decimal fraction.";
        case FPE_FLTINV: return "This exception represents any floating-point exception not included in this list.";
        case FPE_FLTSUB: return "The thread tried to access an array element that is out of bounds and the underlying hardware supports bounds checking.";
        default: return "This exception represents any floating-point exception not included in this list.";
        }
    default:
        return "";
    }
}

void reg(Text& t, const char* name, greg_t value) {
    t.add(name);
    t.add("0x");
    t.hex(uint64_t(value), 8);
    t.add("\n");
}

// printf's "%e" (six digits), without printf: the handler may not use stdio.
void scientific(Text& t, double value) {
    if (value != value) return t.add("nan");
    if (value < 0) {
        t.add("-");
        value = -value;
    }
    if (value > 1.7976931348623157e308) return t.add("inf");
    int exponent = 0;
    if (value != 0) {
        while (value >= 10) value /= 10, ++exponent;
        while (value < 1) value *= 10, --exponent;
    }
    uint64_t digits = uint64_t(value * 1e6 + 0.5);
    if (digits >= 10000000) digits /= 10, ++exponent;
    char text[16];
    for (int i = 7; i >= 0; --i) {
        if (i == 1) {
            text[i] = '.';
            continue;
        }
        text[i] = char('0' + digits % 10);
        digits /= 10;
    }
    text[8] = 'e';
    text[9] = exponent < 0 ? '-' : '+';
    int magnitude = exponent < 0 ? -exponent : exponent;
    int n = 10;
    if (magnitude >= 100) text[n++] = char('0' + magnitude / 100);
    text[n++] = char('0' + magnitude / 10 % 10);
    text[n++] = char('0' + magnitude % 10);
    text[n] = 0;
    t.add(text);
}

// The x87 state: words, the last instruction's and operand's addresses, and the eight registers.
void floatingPointState(Text& t, const ucontext_t* uc) {
    const _libc_fpstate* fp = uc->uc_mcontext.fpregs;
    if (!fp) return;
    t.add("Floating Point State:\n");
    reg(t, "Control:      ", greg_t(fp->cwd));
    reg(t, "Status:       ", greg_t(fp->swd));
    reg(t, "Tag:          ", greg_t(fp->ftw));
    reg(t, "ErrorOffset:  ", greg_t(fp->rip));
    reg(t, "DataOffset:   ", greg_t(fp->rdp));
    // 64-bit mode keeps no data selector.
    reg(t, "DataSelector: ", 0);
    t.add("Registers:\n");
    for (int i = 0; i < 8; ++i) {
        long double extended = 0;
        std::memcpy(&extended, &fp->_st[i], 10);
        t.add("  ");
        char index[2] = {char('0' + i), 0};
        t.add(index);
        t.add(": ");
        scientific(t, double(extended));
        t.add("\n");
    }
    t.add("\n");
}

#ifndef UC_SIGCONTEXT_SS
#define UC_SIGCONTEXT_SS 0x2
#endif

uint16_t segment(int which) {
    uint16_t value = 0;
    switch (which) {
    case 0: asm volatile("mov %%es, %0" : "=r"(value)); break;
    case 1: asm volatile("mov %%ds, %0" : "=r"(value)); break;
    default: asm volatile("mov %%ss, %0" : "=r"(value)); break;
    }
    return value;
}

// A process cannot read its own debug registers (only a tracer can): the places stay 0.
void debugRegisters(Text& t) {
    t.add("Debug Registers:\n");
    for (const char* name : {"Dr0: ", "Dr1: ", "Dr2: ", "Dr3: ", "Dr6: ", "Dr7: "}) reg(t, name, 0);
    t.add("\n");
}

// The 512-byte save area of the floating-point, MMX and SSE state, as the signal context keeps it.
void extendedRegisters(Text& t, int fd, const ucontext_t* uc) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(uc->uc_mcontext.fpregs);
    if (!bytes) return;
    t.add("Extended registers:");
    for (int i = 0; i < 512; ++i) {
        if (i % 16 == 0) {
            t.add("\n");
            t.flush(fd);
        } else if (i % 4 == 0) {
            t.add(" ");
        }
        t.hex(bytes[i], 2);
    }
    t.add("\n\n");
    t.flush(fd);
}

// Copies n bytes of this process's memory at from; false where any of them cannot be read (the kernel
// checks, so a bad address gives an answer instead of a second fault).
bool readMemory(uintptr_t from, void* into, size_t n) {
    iovec local{into, n}, remote{reinterpret_cast<void*>(from), n};
    return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) == ssize_t(n);
}

// A frame's bytes: rows of the address and up to 16 bytes. False when a byte could not be read.
bool dumpRange(Text& t, int fd, uintptr_t from, uintptr_t to) {
    for (uintptr_t row = from; row < to; row += 16) {
        uint8_t bytes[16];
        const size_t count = to - row < 16 ? size_t(to - row) : 16;
        // The row at once; byte by byte only to find where a row that runs into unreadable memory stops.
        const bool whole = readMemory(row, bytes, count);
        t.hex(row, 8);
        t.add(": ");
        for (size_t i = 0; i < count; ++i) {
            if (!whole && !readMemory(row + i, &bytes[i], 1)) {
                t.add("\n");
                t.flush(fd);
                return false;
            }
            t.hex(bytes[i], 2);
            t.add(" ");
        }
        t.add("\n");
        t.flush(fd);
    }
    return true;
}

// The frame-pointer chain from the faulting frame, as the stack holds it: each pass names its address and
// dumps the bytes from its frame pointer up to the saved one. At most 32 passes; an unreadable frame or
// byte ends it.
void stackDump(Text& t, int fd, uintptr_t address, uintptr_t frame) {
    // Code built without frame pointers leaves any value in the register: a range past this is no frame.
    constexpr uintptr_t kLongestFrame = 64 * 1024;
    uintptr_t link[2];
    for (int pass = 0; pass < 32; ++pass) {
        if (!readMemory(frame, link, sizeof link)) break;
        const uintptr_t saved = link[0];
        t.add("Current Address: ");
        t.hex(address, 8);
        t.add("\n");
        t.flush(fd);
        const uintptr_t end = saved > frame && saved - frame <= kLongestFrame ? saved : frame;
        if (!dumpRange(t, fd, frame, end)) break;
        t.add("\n");
        t.flush(fd);
        // The next frame's saved pointer and, a word above it, the address its call returns to.
        if (!readMemory(saved, link, sizeof link)) break;
        address = link[1];
        frame = saved;
    }
}

void onSignal(int sig, siginfo_t* info, void* context) {
    int fd = -1;
    if (g_folder >= 0) {
        // A fresh private file in place of an older report, never through a link.
        ::unlinkat(g_folder, g_fileName, 0);
        fd = ::openat(g_folder, g_fileName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    const auto* uc = static_cast<const ucontext_t*>(context);
    const greg_t* g = uc->uc_mcontext.gregs;
    uintptr_t at = uintptr_t(g[REG_RIP]);
    ModuleSearch search{at, "", 0};
    dl_iterate_phdr(findModule, &search);

    Text t;
    t.add(g_header);
    t.add("\n\nFatal Exception at 0x");
    t.hex(at, 8);
    t.add(" (");
    t.add(search.name);
    t.add(", base address: 0x");
    t.hex(search.base, 8);
    t.add("):\n\n");
    if (!describe(t, sig, info)) {
        t.add("Unknown exception code (");
        t.hex(uint64_t(sig), 8);
        t.add(").");
    }
    t.add("\n\n");
    if (info->si_code > 0 && sig != SIGABRT) {
        // The fault's address is the parameter the signal carries.
        uintptr_t address = uintptr_t(info->si_addr);
        t.add("Additional Information:\n");
        if (sig != SIGSEGV) {
            t.add("0x");
            t.hex(address, 8);
            t.add("\n");
        } else if (address == 0 || address == 0xFFFFFFFFu) {
            t.add("Attempted to read/write at 0x00000000\n");
        } else {
            t.add((g[REG_ERR] & 2) ? "Attempted to write at 0x" : "Attempted to read at 0x");
            t.hex(address, 8);
            t.add("\n");
        }
        t.add("\n");
    }
    // Only a trap goes on after its handler; a fault would fault again, and an abort never returns.
    t.add(sig == SIGTRAP ? "The exception is continuable." : "The exception is noncontinuable.");
    t.add("\n\n");
    t.add("Context:\n\n");
    t.flush(fd);
    debugRegisters(t);
    t.flush(fd);
    floatingPointState(t, uc);
    t.flush(fd);
    uint64_t csgsfs = uint64_t(g[REG_CSGSFS]);
    t.add("Segment registers:\n");
    reg(t, "GS: ", greg_t((csgsfs >> 16) & 0xffff));
    reg(t, "FS: ", greg_t((csgsfs >> 32) & 0xffff));
    // The signal context keeps no ES and DS; the handler runs with the values the thread had.
    reg(t, "ES: ", greg_t(segment(0)));
    reg(t, "DS: ", greg_t(segment(1)));
    t.add("\nInteger registers:\n");
    reg(t, "RAX: ", g[REG_RAX]);
    reg(t, "RBX: ", g[REG_RBX]);
    reg(t, "RCX: ", g[REG_RCX]);
    reg(t, "RDX: ", g[REG_RDX]);
    reg(t, "RDI: ", g[REG_RDI]);
    reg(t, "RSI: ", g[REG_RSI]);
    t.flush(fd);
    t.add("\nControl registers:\n");
    reg(t, "RBP:    ", g[REG_RBP]);
    reg(t, "RIP:    ", g[REG_RIP]);
    reg(t, "RSP:    ", g[REG_RSP]);
    reg(t, "SegCS:  ", greg_t(csgsfs & 0xffff));
    reg(t, "SegSS:  ", greg_t((uc->uc_flags & UC_SIGCONTEXT_SS) ? (csgsfs >> 48) & 0xffff : segment(2)));
    reg(t, "EFlags: ", g[REG_EFL]);
    t.add("\n");
    t.flush(fd);
    extendedRegisters(t, fd, uc);
    t.add("Module Addresses:\n");
    t.flush(fd);
    dl_iterate_phdr(listModule, &fd);
    t.add("\nStack Dump:\n");
    t.flush(fd);
    stackDump(t, fd, uintptr_t(g[REG_RIP]), uintptr_t(g[REG_RBP]));
    if (fd >= 0) ::close(fd);
    // The default action ends the process by this signal.
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

void install(const std::string& reportPath, const char* product, const char* version) {
    std::string folder = reportPath.substr(0, reportPath.rfind('/') + 1);
    std::string name = reportPath.substr(reportPath.rfind('/') + 1);
    if (g_folder >= 0) ::close(g_folder);
    g_folder = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::strncpy(g_fileName, name.c_str(), sizeof g_fileName - 1);
    std::string header = std::string(product) + " " + version + "\n";
    std::strncpy(g_header, header.c_str(), sizeof g_header - 1);
    char exe[512];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    exe[n > 0 ? n : 0] = 0;
    const char* program = baseName(exe);
    size_t length = 0;
    for (; program[length] && length + 1 < sizeof g_programName; ++length) g_programName[length] = program[length];
    g_programName[length] = 0;

    static char stack[64 * 1024];
    stack_t alt{};
    alt.ss_sp = stack;
    alt.ss_size = sizeof stack;
    sigaltstack(&alt, nullptr);
    struct sigaction action {};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT}) sigaction(sig, &action, nullptr);
}

}  // namespace crashhandler
