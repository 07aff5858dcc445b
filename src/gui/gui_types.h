#pragma once
// The few value types and result codes the toolkit's interfaces use.
#include "platform/types.h"

namespace vh {

using HRESULT = plat::Result;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline bool FAILED(HRESULT hr) { return hr < 0; }

using D3DCOLOR = plat::Color;  // 0xAARRGGBB
using RECT = plat::Rect;       // right and bottom exclusive

}  // namespace vh
