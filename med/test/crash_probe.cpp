// Installs the crash handler for the report file named first and then faults as the second argument
// says: "null-read", "write-16", "divide", "floats", "abort" or "wait" (until a signal comes).
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "crashhandler/CrashHandler.h"

// Each fault lies in a frame of its own, chained by the frame pointer (this file keeps them), as the
// report's stack dump walks it: the locals on the stack make the compiler lay the frame.
__attribute__((noinline)) int faultingRead(volatile int* at) {
    volatile char frame[16] = {};
    (void)frame;
    return *at;
}
__attribute__((noinline)) void faultingWrite(volatile int* at) {
    volatile char frame[16] = {};
    (void)frame;
    *at = 1;
}
__attribute__((noinline)) int faultingDivision(int divisor) {
    volatile int d = divisor;
    return 100 / d;
}
// Pi and one on the x87 stack when the read faults.
__attribute__((noinline)) void faultingWithFloats(volatile int* at) {
    volatile char frame[16] = {};
    (void)frame;
    asm volatile("fld1\n\tfldpi\n\tmovl (%0), %%eax" : : "r"(at) : "eax", "memory", "st", "st(1)");
}

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    crashhandler::install(argv[1], "Tervalon Frameloom 2017", "1.0.0");
    const char* what = argv[2];
    // Called, not jumped to: main's frame is the next in the chain.
    volatile int result = 3;
    if (!std::strcmp(what, "null-read")) result = faultingRead(nullptr);
    if (!std::strcmp(what, "write-16")) faultingWrite(reinterpret_cast<volatile int*>(0x10));
    if (!std::strcmp(what, "divide")) result = faultingDivision(0);
    if (!std::strcmp(what, "abort")) std::abort();
    if (!std::strcmp(what, "floats")) faultingWithFloats(nullptr);
    if (!std::strcmp(what, "wait")) pause();
    return result;
}
