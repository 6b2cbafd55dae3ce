#include "core/object/ref_counted.h"

#include "tests/core/variant/variant_test_objects.h"

#include <gtest/gtest.h>

namespace {

// Takes and drops references while it is being post-initialised.
class RcPostInitProbe : public RefCounted {
	OVCLASS(RcPostInitProbe, RefCounted);

public:
	static int count_seen;
	static DestructionCounter counter;
	~RcPostInitProbe() override { counter.destroyed++; }

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_POSTINITIALIZE) {
			count_seen = get_reference_count();
			Ref<RcPostInitProbe> temporary(this);
		}
	}
};
int RcPostInitProbe::count_seen = 0;
DestructionCounter RcPostInitProbe::counter;

TEST(RefCounted, RefsAdoptShareAndReleaseOnce) {
	DestructionCounter counter;
	TestResource *raw = memnew(TestResource);
	raw->counter = &counter;
	EXPECT_EQ(raw->get_reference_count(), 1);
	EXPECT_TRUE(raw->is_initial_reference_pending());
	{
		Ref<TestResource> first(raw);
		EXPECT_EQ(raw->get_reference_count(), 1);
		EXPECT_FALSE(raw->is_initial_reference_pending());
		Ref<TestResource> second = first;
		EXPECT_EQ(raw->get_reference_count(), 2);
		Ref<TestResource> adopting(raw); // A second adoption counts one more.
		EXPECT_EQ(raw->get_reference_count(), 3);
		Ref<RefCounted> base = first;
		EXPECT_EQ(base.ptr(), raw);
		Ref<TestScript> wrong_class = first;
		EXPECT_TRUE(wrong_class.is_null());
		EXPECT_EQ(raw->get_reference_count(), 4);

		Ref<TestResource> moved = std::move(second);
		EXPECT_TRUE(second.is_null());
		EXPECT_EQ(raw->get_reference_count(), 4);
	}
	EXPECT_EQ(counter.destroyed, 1);
}

TEST(RefCounted, ReferenceFailsOnceTheCountReachedZero) {
	DestructionCounter counter;
	TestResource *raw = memnew(TestResource);
	raw->counter = &counter;
	EXPECT_TRUE(raw->init_ref());
	EXPECT_TRUE(raw->unreference()); // The caller must now delete it.
	EXPECT_FALSE(raw->reference());
	EXPECT_FALSE(raw->init_ref());
	EXPECT_EQ(raw->get_reference_count(), 0);
	const Ref<TestResource> handle(raw);
	EXPECT_TRUE(handle.is_null());
	EXPECT_EQ(counter.destroyed, 0);
	memdelete(raw);
	EXPECT_EQ(counter.destroyed, 1);
}

TEST(RefCounted, InstantiateCountsTheFirstReferenceBeforePostInitialisation) {
	RcPostInitProbe::counter = DestructionCounter();
	{
		Ref<RcPostInitProbe> probe;
		probe.instantiate();
		EXPECT_EQ(RcPostInitProbe::count_seen, 1);
		EXPECT_EQ(probe->get_reference_count(), 1);
		EXPECT_EQ(RcPostInitProbe::counter.destroyed, 0);
	}
	EXPECT_EQ(RcPostInitProbe::counter.destroyed, 1);
}

TEST(RefCounted, RestoreInitRefLetsTheNextHolderAdopt) {
	Ref<TestResource> held;
	held.instantiate();
	TestResource *raw = held.ptr();
	raw->reference(); // As a creator that adopted the initial count itself.
	held.unref();
	EXPECT_EQ(raw->get_reference_count(), 1);
	raw->restore_init_ref();
	EXPECT_TRUE(raw->is_initial_reference_pending());
	Ref<TestResource> adopter(raw);
	EXPECT_EQ(raw->get_reference_count(), 1);
}

struct BindingVeto {
	int increments = 0;
	int decrements = 0;
	bool allow_death = true;
};
BindingVeto veto;
int veto_binding;

void *veto_create(void *, void *) {
	return &veto_binding;
}

bool veto_reference(void *, void *, bool p_reference) {
	if (p_reference) {
		veto.increments++;
		return true;
	}
	veto.decrements++;
	return veto.allow_death;
}

TEST(RefCounted, BindingsHearCountChangesNearOneAndMayKeepTheObject) {
	veto = BindingVeto();
	int token = 0;
	const OVInstanceBindingCallbacks callbacks{ veto_create, nullptr, veto_reference };
	DestructionCounter counter;
	TestResource *raw = memnew(TestResource);
	raw->counter = &counter;
	raw->get_instance_binding(&token, &callbacks);
	{
		Ref<TestResource> a(raw); // 1 -> 2 -> 1 while adopting.
		EXPECT_EQ(veto.increments, 1);
		EXPECT_EQ(veto.decrements, 1);
		Ref<TestResource> b = a;
		Ref<TestResource> c = a; // 2 -> 3: no hook.
		EXPECT_EQ(veto.increments, 2);
		veto.allow_death = false;
	}
	// The binding refused: the object lives on with a count of 0.
	EXPECT_EQ(counter.destroyed, 0);
	EXPECT_EQ(raw->get_reference_count(), 0);
	EXPECT_EQ(veto.decrements, 3);
	memdelete(raw);
	EXPECT_EQ(counter.destroyed, 1);
}

TEST(RefCounted, ScriptVisibleUnreferenceDoesNotDelete) {
	DestructionCounter counter;
	TestResource *raw = memnew(TestResource);
	raw->counter = &counter;
	EXPECT_EQ(raw->call(StringName("init_ref")), Variant(true));
	EXPECT_EQ(raw->call(StringName("get_reference_count")), Variant(1));
	EXPECT_EQ(raw->call(StringName("unreference")), Variant(true));
	EXPECT_EQ(counter.destroyed, 0); // Deleting is the holder's job.
	EXPECT_EQ(raw->call(StringName("reference")), Variant(false));
	memdelete(raw);
	EXPECT_EQ(counter.destroyed, 1);
}

TEST(WeakRef, FindsTheObjectOnlyWhileItLives) {
	DestructionCounter counter;
	Ref<WeakRef> weak;
	weak.instantiate();
	EXPECT_EQ(weak->get_ref(), Variant());
	{
		Ref<TestResource> strong;
		strong.instantiate();
		strong->counter = &counter;
		weak->set_ref(strong);
		EXPECT_EQ(strong->get_reference_count(), 1);
		{
			const Variant found = weak->get_ref();
			EXPECT_EQ(found.get_validated_object(), strong.ptr());
			EXPECT_EQ(strong->get_reference_count(), 2); // The value holds its own reference.
		}
		EXPECT_EQ(strong->get_reference_count(), 1);
	}
	EXPECT_EQ(counter.destroyed, 1);
	EXPECT_EQ(weak->get_ref(), Variant());

	Object *plain = memnew(Object);
	weak->set_obj(plain);
	EXPECT_EQ(weak->get_ref().get_validated_object(), plain);
	EXPECT_EQ(weak->call(StringName("get_ref")).get_validated_object(), plain);
	memdelete(plain);
	EXPECT_EQ(weak->get_ref(), Variant());
	weak->set_obj(nullptr);
	EXPECT_EQ(weak->get_ref(), Variant());
}

} // namespace
