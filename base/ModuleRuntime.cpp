// What the compiler asks of a C++ runtime, supplied by the module itself.
// The module is built without exceptions and RTTI and links no C++ library,
// so it loads beside any host's runtime, of any version, and needs nothing
// from the C library beyond malloc and free here. None of this is exported:
// the linker keeps every symbol but the entry names local to the module.
#include <cstdlib>
#include <new>

// Allocation: the effect is created with a non-throwing new, which answers
// null when memory runs out; deletion of an effect or of its editor comes
// here too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

// Called only if a pure virtual operation is reached during construction
// or destruction, which the frame never does; stop rather than run on.
extern "C" void __cxa_pure_virtual() { std::abort(); }

#if defined(__linux__) && defined(__x86_64__)
#include <cstring>

// glibc's memcpy of today carries the version GLIBC_2.14, newer than the
// oldest glibc the module runs on; every copy the compiler or the code asks
// for comes here instead. memmove does what memcpy does for every pair of
// buffers and is at the oldest version.
extern "C" void* memcpy(void* destination, const void* source, std::size_t size) {
    return std::memmove(destination, source, size);
}
#endif
