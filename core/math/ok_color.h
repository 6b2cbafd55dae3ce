#pragma once

// Conversions between sRGB and the perceptual Okhsl and Okhsv spaces, built on
// the Oklab colour space. Hue is in turns (0..1); nothing here clamps.

struct OkRGB {
	float r = 0;
	float g = 0;
	float b = 0;
};

struct OkHSL {
	float h = 0;
	float s = 0;
	float l = 0;
};

struct OkHSV {
	float h = 0;
	float s = 0;
	float v = 0;
};

// Lightness exactly 1 gives white and exactly 0 black.
OkRGB okhsl_to_srgb(const OkHSL &p_hsl);
OkRGB okhsv_to_srgb(const OkHSV &p_hsv);
// Black gives (0, 0, 0); other greys have no defined hue (NaN components).
OkHSL srgb_to_okhsl(const OkRGB &p_rgb);
