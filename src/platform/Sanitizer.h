// Sanitizer: whether this build runs under the address sanitizer, for the
// few places whose figures (stack per level, blocks kept back) differ there.
// GCC says so by __SANITIZE_ADDRESS__, clang by __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QK_ADDRESS_SANITIZER 1
#endif
#endif
