// How a stand-in module exports a C entry point by its plain name, visible
// although the build hides every other symbol.
#ifndef ZAV_TESTS_STANDIN_EXPORT_H
#define ZAV_TESTS_STANDIN_EXPORT_H

#if defined(__GNUC__)
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define STANDIN_EXPORT extern "C"
#endif

#endif  // ZAV_TESTS_STANDIN_EXPORT_H
