// Installs the crash handler for the report file named first and then faults as the second argument
// says: "null-read", "write-16", "divide", "floats", "abort" or "wait" (until a signal comes).
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "crashhandler/CrashHandler.h"

// Exported, so that the report names their frames.
__attribute__((noinline)) int faultingRead(volatile int* at) { return *at; }
__attribute__((noinline)) void faultingWrite(volatile int* at) { *at = 1; }
__attribute__((noinline)) int faultingDivision(int divisor) {
    volatile int d = divisor;
    return 100 / d;
}
// Pi and one on the x87 stack when the read faults.
__attribute__((noinline)) void faultingWithFloats(volatile int* at) {
    asm volatile("fld1\n\tfldpi\n\tmovl (%0), %%eax" : : "r"(at) : "eax", "memory", "st", "st(1)");
}

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    crashhandler::install(argv[1], "Tervalon Frameloom 2017", "1.0.0");
    const char* what = argv[2];
    if (!std::strcmp(what, "null-read")) return faultingRead(nullptr);
    if (!std::strcmp(what, "write-16")) faultingWrite(reinterpret_cast<volatile int*>(0x10));
    if (!std::strcmp(what, "divide")) return faultingDivision(0);
    if (!std::strcmp(what, "abort")) std::abort();
    if (!std::strcmp(what, "floats")) faultingWithFloats(nullptr);
    if (!std::strcmp(what, "wait")) pause();
    return 3;
}
