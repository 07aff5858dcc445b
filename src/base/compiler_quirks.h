#pragma once
// g++ 12 at -O2 and above reports -Wrestrict ("may overlap up to 9223372036854775813 bytes")
// inside std::string when a one-letter literal goes before a temporary string ("(" +
// std::to_string(n)) or replaces part of one: a known false positive of that compiler (its bug
// 105329). These bracket such a statement and silence that one warning there only; other
// compilers see nothing. Each is written as a statement: VH_GCC12_FALSE_RESTRICT_BEGIN;
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#define VH_GCC12_FALSE_RESTRICT_BEGIN \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"") static_assert(true)
#define VH_GCC12_FALSE_RESTRICT_END _Pragma("GCC diagnostic pop") static_assert(true)
#else
#define VH_GCC12_FALSE_RESTRICT_BEGIN static_assert(true)
#define VH_GCC12_FALSE_RESTRICT_END static_assert(true)
#endif
