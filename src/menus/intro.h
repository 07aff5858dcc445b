#pragma once
// The intro: before the first menu, three movies that Escape or a click skips, then two logos
// with their jingles, each faded in and out, that a key or a click moves on; then the textures
// every later screen needs, and the main menu.

namespace vh {

// Installs the intro's callbacks and plays the movies (blocking), unless "disable_intro"
// exists. Called once by start-up, before the loop.
void showIntro();
// Has the pictures of the logos, of the textures loaded after them and of the main menu
// decoded on a thread of their own while the window and the sound start.
void prefetchIntroPictures();
// Where the intro will play a movie (not disabled, and one of its movies is there), starts the
// movies' decoder now, so that its libraries load while the window and the sound start.
void startIntroMovieDecoder();

void IntroFrameMoveCallback(double time, float elapsed);
void IntroFrameRenderCallback(double time, float elapsed);
void IntroKeyboardCallback(unsigned key, bool keyDown, bool altDown);
bool IntroMouseCallback(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x,
                        int y);
// Moves to the next logo (a key, a click, or "disable_intro" every frame).
void advanceIntroLogo();

// 0 not started, 1 first logo, 2 second logo, 3 finished.
int introLogoState();
// True once the intro has ended.
bool introFinished();

}  // namespace vh
