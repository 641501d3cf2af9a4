#pragma once
// Lock rules the compiler checks: clang's thread-safety analysis
// (-Wthread-safety) reads these; other compilers ignore them.

#if defined(__clang__)
#define LIRAVA_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define LIRAVA_THREAD_ANNOTATION(x)
#endif

// A type whose objects are locks.
#define CAPABILITY(name) LIRAVA_THREAD_ANNOTATION(capability(name))
// A type whose objects hold a lock for their lifetime.
#define SCOPED_CAPABILITY LIRAVA_THREAD_ANNOTATION(scoped_lockable)
// A field read or written only while the named lock is held.
#define GUARDED_BY(lock) LIRAVA_THREAD_ANNOTATION(guarded_by(lock))
// A function the caller must hold the named locks for.
#define REQUIRES(...) LIRAVA_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// A function that takes the named locks itself: the caller must not hold them.
#define EXCLUDES(...) LIRAVA_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// A function that takes, or gives up, the named lock.
#define ACQUIRE(...) LIRAVA_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) LIRAVA_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) LIRAVA_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
// A function whose locking the analysis cannot follow; its comment says why.
#define NO_THREAD_SAFETY_ANALYSIS LIRAVA_THREAD_ANNOTATION(no_thread_safety_analysis)
