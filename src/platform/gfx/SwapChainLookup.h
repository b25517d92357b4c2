#pragma once

class QWindow;

namespace gfx {

class SwapChain;

// The live swap chain that presents to window, or null; a window capture
// reads the views' pictures from their back buffers through it.
SwapChain* SwapChainOf(const QWindow* window);

} // namespace gfx
