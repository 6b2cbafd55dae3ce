#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

// Every test process needs interned names and the operator and constructor
// tables, as the core start-up provides them.
namespace {

class VariantEnvironment : public ::testing::Environment {
public:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		static bool registered = false;
		if (!registered) {
			Variant::register_types();
			registered = true;
		}
	}
};

const ::testing::Environment *const variant_environment = ::testing::AddGlobalTestEnvironment(new VariantEnvironment);

} // namespace
