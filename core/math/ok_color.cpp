#include "core/math/ok_color.h"

#include <cfloat>
#include <cmath>

// Follows the published Okhsl/Okhsv definitions over Oklab: the sRGB transfer
// functions, the Oklab matrices, the lightness toe and the gamut cusp found
// with one Halley step.

namespace {

constexpr float OK_PI = 3.14159265358979323846f;

struct Lab {
	float L;
	float a;
	float b;
};

struct LC {
	float L;
	float C;
};

struct ST {
	float S;
	float T;
};

struct Cs {
	float C_0;
	float C_mid;
	float C_max;
};

float srgb_transfer_function(float p_a) {
	return 0.0031308f >= p_a ? 12.92f * p_a : 1.055f * std::pow(p_a, 0.4166666666666667f) - 0.055f;
}

float srgb_transfer_function_inv(float p_a) {
	return 0.04045f < p_a ? std::pow((p_a + 0.055f) / 1.055f, 2.4f) : p_a / 12.92f;
}

Lab linear_srgb_to_oklab(const OkRGB &p_c) {
	float l = 0.4122214708f * p_c.r + 0.5363325363f * p_c.g + 0.0514459929f * p_c.b;
	float m = 0.2119034982f * p_c.r + 0.6806995451f * p_c.g + 0.1073969566f * p_c.b;
	float s = 0.0883024619f * p_c.r + 0.2817188376f * p_c.g + 0.6299787005f * p_c.b;

	float l_ = std::cbrt(l);
	float m_ = std::cbrt(m);
	float s_ = std::cbrt(s);

	return {
		0.2104542553f * l_ + 0.7936177850f * m_ - 0.0040720468f * s_,
		1.9779984951f * l_ - 2.4285922050f * m_ + 0.4505937099f * s_,
		0.0259040371f * l_ + 0.7827717662f * m_ - 0.8086757660f * s_,
	};
}

OkRGB oklab_to_linear_srgb(const Lab &p_c) {
	float l_ = p_c.L + 0.3963377774f * p_c.a + 0.2158037573f * p_c.b;
	float m_ = p_c.L - 0.1055613458f * p_c.a - 0.0638541728f * p_c.b;
	float s_ = p_c.L - 0.0894841775f * p_c.a - 1.2914855480f * p_c.b;

	float l = l_ * l_ * l_;
	float m = m_ * m_ * m_;
	float s = s_ * s_ * s_;

	return {
		+4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
		-1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
		-0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s,
	};
}

// The largest saturation (S = C / L) of the hue that stays inside sRGB; a and b
// are the normalised hue direction.
float compute_max_saturation(float a, float b) {
	// The first of r, g, b to go below zero decides the coefficients.
	float k0, k1, k2, k3, k4, wl, wm, ws;

	if (-1.88170328f * a - 0.80936493f * b > 1) {
		k0 = +1.19086277f;
		k1 = +1.76576728f;
		k2 = +0.59662641f;
		k3 = +0.75515197f;
		k4 = +0.56771245f;
		wl = +4.0767416621f;
		wm = -3.3077115913f;
		ws = +0.2309699292f;
	} else if (1.81444104f * a - 1.19445276f * b > 1) {
		k0 = +0.73956515f;
		k1 = -0.45954404f;
		k2 = +0.08285427f;
		k3 = +0.12541070f;
		k4 = +0.14503204f;
		wl = -1.2684380046f;
		wm = +2.6097574011f;
		ws = -0.3413193965f;
	} else {
		k0 = +1.35733652f;
		k1 = -0.00915799f;
		k2 = -1.15130210f;
		k3 = -0.50559606f;
		k4 = +0.00692167f;
		wl = -0.0041960863f;
		wm = -0.7034186147f;
		ws = +1.7076147010f;
	}

	// A polynomial first guess, refined by one Halley step.
	float S = k0 + k1 * a + k2 * b + k3 * a * a + k4 * a * b;

	float k_l = +0.3963377774f * a + 0.2158037573f * b;
	float k_m = -0.1055613458f * a - 0.0638541728f * b;
	float k_s = -0.0894841775f * a - 1.2914855480f * b;

	{
		float l_ = 1.f + S * k_l;
		float m_ = 1.f + S * k_m;
		float s_ = 1.f + S * k_s;

		float l = l_ * l_ * l_;
		float m = m_ * m_ * m_;
		float s = s_ * s_ * s_;

		float l_dS = 3.f * k_l * l_ * l_;
		float m_dS = 3.f * k_m * m_ * m_;
		float s_dS = 3.f * k_s * s_ * s_;

		float l_dS2 = 6.f * k_l * k_l * l_;
		float m_dS2 = 6.f * k_m * k_m * m_;
		float s_dS2 = 6.f * k_s * k_s * s_;

		float f = wl * l + wm * m + ws * s;
		float f1 = wl * l_dS + wm * m_dS + ws * s_dS;
		float f2 = wl * l_dS2 + wm * m_dS2 + ws * s_dS2;

		S = S - f * f1 / (f1 * f1 - 0.5f * f * f2);
	}

	return S;
}

// The lightness and chroma of the most saturated colour of a hue.
LC find_cusp(float a, float b) {
	float S_cusp = compute_max_saturation(a, b);

	// Scale so that the largest of r, g, b reaches 1.
	OkRGB rgb_at_max = oklab_to_linear_srgb({ 1, S_cusp * a, S_cusp * b });
	float L_cusp = std::cbrt(1.f / std::fmax(std::fmax(rgb_at_max.r, rgb_at_max.g), rgb_at_max.b));
	float C_cusp = L_cusp * S_cusp;

	return { L_cusp, C_cusp };
}

// Where the line L = L0 * (1 - t) + t * L1, C = t * C1 leaves the gamut.
float find_gamut_intersection(float a, float b, float L1, float C1, float L0, const LC &cusp) {
	float t;
	if (((L1 - L0) * cusp.C - (cusp.L - L0) * C1) <= 0.f) {
		// Lower half: the gamut edge there is straight.
		t = cusp.C * L0 / (C1 * cusp.L + cusp.C * (L0 - L1));
	} else {
		// Upper half: intersect the triangle, then refine with one Halley step.
		t = cusp.C * (L0 - 1.f) / (C1 * (cusp.L - 1.f) + cusp.C * (L0 - L1));

		float dL = L1 - L0;
		float dC = C1;

		float k_l = +0.3963377774f * a + 0.2158037573f * b;
		float k_m = -0.1055613458f * a - 0.0638541728f * b;
		float k_s = -0.0894841775f * a - 1.2914855480f * b;

		float l_dt = dL + dC * k_l;
		float m_dt = dL + dC * k_m;
		float s_dt = dL + dC * k_s;

		float L = L0 * (1.f - t) + t * L1;
		float C = t * C1;

		float l_ = L + C * k_l;
		float m_ = L + C * k_m;
		float s_ = L + C * k_s;

		float l = l_ * l_ * l_;
		float m = m_ * m_ * m_;
		float s = s_ * s_ * s_;

		float ldt = 3 * l_dt * l_ * l_;
		float mdt = 3 * m_dt * m_ * m_;
		float sdt = 3 * s_dt * s_ * s_;

		float ldt2 = 6 * l_dt * l_dt * l_;
		float mdt2 = 6 * m_dt * m_dt * m_;
		float sdt2 = 6 * s_dt * s_dt * s_;

		float r = 4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s - 1;
		float r1 = 4.0767416621f * ldt - 3.3077115913f * mdt + 0.2309699292f * sdt;
		float r2 = 4.0767416621f * ldt2 - 3.3077115913f * mdt2 + 0.2309699292f * sdt2;

		float u_r = r1 / (r1 * r1 - 0.5f * r * r2);
		float t_r = -r * u_r;

		float g = -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s - 1;
		float g1 = -1.2684380046f * ldt + 2.6097574011f * mdt - 0.3413193965f * sdt;
		float g2 = -1.2684380046f * ldt2 + 2.6097574011f * mdt2 - 0.3413193965f * sdt2;

		float u_g = g1 / (g1 * g1 - 0.5f * g * g2);
		float t_g = -g * u_g;

		float bb = -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s - 1;
		float b1 = -0.0041960863f * ldt - 0.7034186147f * mdt + 1.7076147010f * sdt;
		float b2 = -0.0041960863f * ldt2 - 0.7034186147f * mdt2 + 1.7076147010f * sdt2;

		float u_b = b1 / (b1 * b1 - 0.5f * bb * b2);
		float t_b = -bb * u_b;

		t_r = u_r >= 0.f ? t_r : FLT_MAX;
		t_g = u_g >= 0.f ? t_g : FLT_MAX;
		t_b = u_b >= 0.f ? t_b : FLT_MAX;

		t += std::fmin(t_r, std::fmin(t_g, t_b));
	}

	return t;
}

constexpr float TOE_K1 = 0.206f;
constexpr float TOE_K2 = 0.03f;
constexpr float TOE_K3 = (1.f + TOE_K1) / (1.f + TOE_K2);

// Oklab lightness to a lightness that matches the CIELab estimate near black.
float toe(float x) {
	return 0.5f * (TOE_K3 * x - TOE_K1 + std::sqrt((TOE_K3 * x - TOE_K1) * (TOE_K3 * x - TOE_K1) + 4 * TOE_K2 * TOE_K3 * x));
}

float toe_inv(float x) {
	return (x * x + TOE_K1 * x) / (TOE_K3 * (x + TOE_K2));
}

ST to_ST(const LC &cusp) {
	float L = cusp.L;
	float C = cusp.C;
	return { C / L, C / (1 - L) };
}

// A smooth approximation of the cusp, kept below the true one.
ST get_ST_mid(float a_, float b_) {
	float S = 0.11516993f + 1.f / (+7.44778970f + 4.15901240f * b_ + a_ * (-2.19557347f + 1.75198401f * b_ + a_ * (-2.13704948f - 10.02301043f * b_ + a_ * (-4.24894561f + 5.38770819f * b_ + 4.69891013f * a_))));

	float T = 0.11239642f + 1.f / (+1.61320320f - 0.68124379f * b_ + a_ * (+0.40370612f + 0.90148123f * b_ + a_ * (-0.27087943f + 0.61223990f * b_ + a_ * (+0.00299215f - 0.45399568f * b_ - 0.14661872f * a_))));

	return { S, T };
}

Cs get_Cs(float L, float a_, float b_) {
	LC cusp = find_cusp(a_, b_);

	float C_max = find_gamut_intersection(a_, b_, L, 1, L, cusp);
	ST ST_max = to_ST(cusp);

	// Compensates for the curved part of the gamut.
	float k = C_max / std::fmin((L * ST_max.S), (1 - L) * ST_max.T);

	float C_mid;
	{
		ST ST_mid = get_ST_mid(a_, b_);

		// A soft minimum instead of the sharp triangle gives a smooth chroma.
		float C_a = L * ST_mid.S;
		float C_b = (1.f - L) * ST_mid.T;
		C_mid = 0.9f * k * std::sqrt(std::sqrt(1.f / (1.f / (C_a * C_a * C_a * C_a) + 1.f / (C_b * C_b * C_b * C_b))));
	}

	float C_0;
	{
		// Independent of hue: roughly the average S and T.
		float C_a = L * 0.4f;
		float C_b = (1.f - L) * 0.8f;
		C_0 = std::sqrt(1.f / (1.f / (C_a * C_a) + 1.f / (C_b * C_b)));
	}

	return { C_0, C_mid, C_max };
}

} // namespace

OkRGB okhsl_to_srgb(const OkHSL &p_hsl) {
	float h = p_hsl.h;
	float s = p_hsl.s;
	float l = p_hsl.l;

	if (l == 1.0f) {
		return { 1.f, 1.f, 1.f };
	} else if (l == 0.f) {
		return { 0.f, 0.f, 0.f };
	}

	float a_ = std::cos(2.f * OK_PI * h);
	float b_ = std::sin(2.f * OK_PI * h);
	float L = toe_inv(l);

	Cs cs = get_Cs(L, a_, b_);
	float C_0 = cs.C_0;
	float C_mid = cs.C_mid;
	float C_max = cs.C_max;

	// Saturation 0.8 lands on C_mid; above it chroma runs on to the gamut edge.
	float mid = 0.8f;
	float mid_inv = 1.25f;

	float C, t, k_0, k_1, k_2;

	if (s < mid) {
		t = mid_inv * s;

		k_1 = mid * C_0;
		k_2 = (1.f - k_1 / C_mid);

		C = t * k_1 / (1.f - k_2 * t);
	} else {
		t = (s - mid) / (1 - mid);

		k_0 = C_mid;
		k_1 = (1.f - mid) * C_mid * C_mid * mid_inv * mid_inv / C_0;
		k_2 = (1.f - (k_1) / (C_max - C_mid));

		C = k_0 + t * k_1 / (1.f - k_2 * t);
	}

	OkRGB rgb = oklab_to_linear_srgb({ L, C * a_, C * b_ });
	return {
		srgb_transfer_function(rgb.r),
		srgb_transfer_function(rgb.g),
		srgb_transfer_function(rgb.b),
	};
}

OkHSL srgb_to_okhsl(const OkRGB &p_rgb) {
	if (p_rgb.r == 0.0f && p_rgb.g == 0.0f && p_rgb.b == 0.0f) {
		// Zero chroma: the hue would be undefined.
		return { 0.0f, 0.0f, 0.0f };
	}

	Lab lab = linear_srgb_to_oklab({
		srgb_transfer_function_inv(p_rgb.r),
		srgb_transfer_function_inv(p_rgb.g),
		srgb_transfer_function_inv(p_rgb.b),
	});

	float C = std::sqrt(lab.a * lab.a + lab.b * lab.b);
	float a_ = lab.a / C;
	float b_ = lab.b / C;

	float L = lab.L;
	float h = 0.5f + 0.5f * std::atan2(-lab.b, -lab.a) / OK_PI;

	Cs cs = get_Cs(L, a_, b_);
	float C_0 = cs.C_0;
	float C_mid = cs.C_mid;
	float C_max = cs.C_max;

	// The inverse of the chroma interpolation of okhsl_to_srgb.
	float mid = 0.8f;
	float mid_inv = 1.25f;

	float s;
	if (C < C_mid) {
		float k_1 = mid * C_0;
		float k_2 = (1.f - k_1 / C_mid);

		float t = C / (k_1 + k_2 * C);
		s = t * mid;
	} else {
		float k_0 = C_mid;
		float k_1 = (1.f - mid) * C_mid * C_mid * mid_inv * mid_inv / C_0;
		float k_2 = (1.f - (k_1) / (C_max - C_mid));

		float t = (C - k_0) / (k_1 + k_2 * (C - k_0));
		s = mid + (1.f - mid) * t;
	}

	float l = toe(L);
	return { h, s, l };
}

OkRGB okhsv_to_srgb(const OkHSV &p_hsv) {
	float h = p_hsv.h;
	float s = p_hsv.s;
	float v = p_hsv.v;

	float a_ = std::cos(2.f * OK_PI * h);
	float b_ = std::sin(2.f * OK_PI * h);

	LC cusp = find_cusp(a_, b_);
	ST ST_max = to_ST(cusp);
	float S_max = ST_max.S;
	float T_max = ST_max.T;
	float S_0 = 0.5f;
	float k = 1 - S_0 / S_max;

	// L and C as if the gamut were a perfect triangle, at v = 1.
	float L_v = 1 - s * S_0 / (S_0 + T_max - T_max * k * s);
	float C_v = s * T_max * S_0 / (S_0 + T_max - T_max * k * s);

	float L = v * L_v;
	float C = v * C_v;
	if (L == 0.0f) {
		// Value 0 is black; the toe compensation below would divide 0 by 0.
		return { 0.0f, 0.0f, 0.0f };
	}

	// Compensate for the toe and for the curved top of the gamut.
	float L_vt = toe_inv(L_v);
	float C_vt = C_v * L_vt / L_v;

	float L_new = toe_inv(L);
	C = C * L_new / L;
	L = L_new;

	OkRGB rgb_scale = oklab_to_linear_srgb({ L_vt, a_ * C_vt, b_ * C_vt });
	float scale_L = std::cbrt(1.f / std::fmax(std::fmax(rgb_scale.r, rgb_scale.g), std::fmax(rgb_scale.b, 0.f)));

	L = L * scale_L;
	C = C * scale_L;

	OkRGB rgb = oklab_to_linear_srgb({ L, C * a_, C * b_ });
	return {
		srgb_transfer_function(rgb.r),
		srgb_transfer_function(rgb.g),
		srgb_transfer_function(rgb.b),
	};
}
