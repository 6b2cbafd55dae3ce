#include "core/os/time.h"

#include "core/os/memory.h"
#include "core/os/thread.h"
#include "tests/core/error_capture.h"
#include "tests/core/os/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

// The keys of a dictionary, in insertion order.
std::vector<std::string> keys_of(const Dictionary &p_dict) {
	std::vector<std::string> keys;
	const LocalVector<Variant> key_vector = p_dict.get_key_vector();
	for (const Variant &key : key_vector) {
		keys.push_back(text(String(key)));
	}
	return keys;
}

// Registering the class's methods and constants is main-thread work.
struct MainThreadMark {
	MainThreadMark() { Thread::make_main_thread(); }
};

class TimeTest : public testing::Test {
protected:
	MainThreadMark main_thread;
	TestOS os;
	Time time;
};

struct UnixCase {
	int64_t unix;
	int64_t year;
	int month, day, weekday, hour, minute, second;
};

const int64_t EPOCH_DAYS = 719528;

TEST_F(TimeTest, UnixTimeConvertsToCalendarFieldsAndBack) {
	const UnixCase cases[] = {
		{ 0, 1970, 1, 1, 4, 0, 0, 0 },
		{ -1, 1969, 12, 31, 3, 23, 59, 59 },
		{ -86401, 1969, 12, 30, 2, 23, 59, 59 },
		{ 951782400, 2000, 2, 29, 2, 0, 0, 0 },
		{ 951782400 + 86400, 2000, 3, 1, 3, 0, 0, 0 },
		{ -EPOCH_DAYS * 86400, 0, 1, 1, 6, 0, 0, 0 },
		{ -EPOCH_DAYS * 86400 - 1, -1, 12, 31, 5, 23, 59, 59 },
		{ (-EPOCH_DAYS + 366) * 86400, 1, 1, 1, 1, 0, 0, 0 },
		{ 253402300799, 9999, 12, 31, 5, 23, 59, 59 },
		{ 1704448800, 2024, 1, 5, 5, 10, 0, 0 },
	};
	for (const UnixCase &c : cases) {
		SCOPED_TRACE(c.unix);
		const Dictionary dict = time.get_datetime_dict_from_unix_time(c.unix);
		EXPECT_EQ(keys_of(dict), (std::vector<std::string>{ "year", "month", "day", "weekday", "hour", "minute", "second" }));
		EXPECT_EQ(int64_t(dict["year"]), c.year);
		EXPECT_EQ(int(dict["month"]), c.month);
		EXPECT_EQ(int(dict["day"]), c.day);
		EXPECT_EQ(int(dict["weekday"]), c.weekday);
		EXPECT_EQ(int(dict["hour"]), c.hour);
		EXPECT_EQ(int(dict["minute"]), c.minute);
		EXPECT_EQ(int(dict["second"]), c.second);

		// Back through the dictionary and through the text.
		EXPECT_EQ(time.get_unix_time_from_datetime_dict(dict), c.unix);
		if (c.year >= 0) {
			EXPECT_EQ(time.get_unix_time_from_datetime_string(time.get_datetime_string_from_unix_time(c.unix)), c.unix);
		}
	}
}

TEST_F(TimeTest, PartialDictionariesHoldOnlyTheirKeys) {
	EXPECT_EQ(keys_of(time.get_date_dict_from_unix_time(0)), (std::vector<std::string>{ "year", "month", "day", "weekday" }));
	EXPECT_EQ(keys_of(time.get_time_dict_from_unix_time(0)), (std::vector<std::string>{ "hour", "minute", "second" }));
}

TEST_F(TimeTest, StringsUseTheFixedFormats) {
	EXPECT_EQ(text(time.get_datetime_string_from_unix_time(1704448800)), "2024-01-05T10:00:00");
	EXPECT_EQ(text(time.get_datetime_string_from_unix_time(1704448800, true)), "2024-01-05 10:00:00");
	EXPECT_EQ(text(time.get_date_string_from_unix_time(1704448800)), "2024-01-05");
	EXPECT_EQ(text(time.get_time_string_from_unix_time(-1)), "23:59:59");
}

TEST_F(TimeTest, IsoTextParsesIgnoringZonesAndFractions) {
	ErrorCapture capture;
	const char *same[] = { "2024-01-05T10:00:00", "2024-01-05 10:00:00", "2024-01-05T10:00:00Z", "2024-01-05T10:00:00-05:00", "2024-01-05T10:00:00.250" };
	for (const char *t : same) {
		EXPECT_EQ(time.get_unix_time_from_datetime_string(t), 1704448800) << t;
	}
	EXPECT_EQ(time.get_unix_time_from_datetime_string("10:00:00"), 36000);
	// A lowercase t does not split: the text is a date alone.
	EXPECT_EQ(time.get_unix_time_from_datetime_string("2024-01-05t10:00:00"), 1704412800);
	// Matching no split rule is no error: the defaults stand.
	EXPECT_EQ(time.get_unix_time_from_datetime_string("hello"), 0);
	EXPECT_TRUE(capture.empty());

	// Year -44 of the proleptic calendar with a year 0.
	const int64_t caesar = time.get_unix_time_from_datetime_string("-0044-03-15");
	const Dictionary back = time.get_datetime_dict_from_unix_time(caesar);
	EXPECT_EQ(int64_t(back["year"]), -44);
	EXPECT_EQ(int(back["month"]), 3);
	EXPECT_EQ(int(back["day"]), 15);
	EXPECT_LT(caesar, 0);
}

TEST_F(TimeTest, IsoTextErrorsReportUnderTheOperation) {
	struct Case {
		const char *input;
		const char *message;
	};
	const Case cases[] = {
		{ "10:30", "Invalid ISO 8601 time string." },
		{ "2024-01T10:00:00", "Invalid ISO 8601 date string." },
		{ "2024-01-05T", "Invalid ISO 8601 time string." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.input);
		ErrorCapture capture;
		EXPECT_EQ(time.get_unix_time_from_datetime_string(c.input), -1);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "Time::get_unix_time_from_datetime_string");
		EXPECT_EQ(capture.last().message, c.message);
	}

	ErrorCapture capture;
	EXPECT_TRUE(time.get_datetime_dict_from_datetime_string("10:30", false).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"array.size() < 3\" is true. Returning: Dictionary()");
}

TEST_F(TimeTest, DictionaryFromTextIsUncheckedAndWeekdayOptional) {
	const Dictionary with = time.get_datetime_dict_from_datetime_string("2024-01-05", true);
	EXPECT_EQ(keys_of(with), (std::vector<std::string>{ "year", "month", "day", "weekday", "hour", "minute", "second" }));
	EXPECT_EQ(int(with["weekday"]), 5);
	EXPECT_EQ(keys_of(time.get_datetime_dict_from_datetime_string("2024-01-05", false)), (std::vector<std::string>{ "year", "month", "day", "hour", "minute", "second" }));

	ErrorCapture capture;
	const Dictionary wild = time.get_datetime_dict_from_datetime_string("2024-13-45T25:61:61", false);
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(int(wild["month"]), 13);
	EXPECT_EQ(int(wild["day"]), 45);
	EXPECT_EQ(int(wild["hour"]), 25);
	EXPECT_EQ(int(wild["minute"]), 61);
	EXPECT_EQ(int(wild["second"]), 61);
}

TEST_F(TimeTest, FieldChecksReportTheFirstFailureOnly) {
	struct Case {
		Dictionary dict;
		const char *condition;
		const char *message;
	};
	auto make = [](std::initializer_list<std::pair<const char *, int64_t>> p_fields) {
		Dictionary d;
		for (const auto &f : p_fields) {
			d[f.first] = f.second;
		}
		return d;
	};
	const Case cases[] = {
		{ make({ { "year", 1900 }, { "month", 2 }, { "day", 29 } }), "day > days_in_this_month", "Invalid day value of: 29 which is larger than the maximum for this month, 28." },
		{ make({ { "month", 13 }, { "hour", 25 } }), "month > 12", "Invalid month value of: 13. See the Time.Month enum for valid values." },
		{ make({ { "month", 0 } }), "month == 0", "Invalid month value of: 0, months are 1-indexed and cannot be 0. See the Time.Month enum for valid values." },
		{ make({ { "month", -2 } }), "month < 0", "Invalid month value of: -2." },
		{ make({ { "second", 60 } }), "second > 59", "Invalid second value of: 60 (leap seconds are not supported)." },
		{ make({ { "day", 0 } }), "day == 0", "Invalid day value of: 0, days are 1-indexed and cannot be 0." },
		{ make({ { "minute", -1 } }), "minute < 0", "Invalid minute value of: -1." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		ErrorCapture capture;
		EXPECT_EQ(time.get_unix_time_from_datetime_dict(c.dict), 0);
		EXPECT_EQ(text(time.get_datetime_string_from_datetime_dict(c.dict, false)), "");
		ASSERT_EQ(capture.count(), 2u);
		const std::vector<CapturedReport> reports = capture.reports();
		EXPECT_EQ(reports[0].error, std::string("Condition \"") + c.condition + "\" is true. Returning: 0");
		EXPECT_EQ(reports[0].message, c.message);
		EXPECT_EQ(reports[1].error, std::string("Condition \"") + c.condition + "\" is true. Returning: \"\"");
	}

	Dictionary leap;
	leap["year"] = 2000;
	leap["month"] = 2;
	leap["day"] = 29;
	EXPECT_EQ(time.get_unix_time_from_datetime_dict(leap), 951782400);
	Dictionary only_year;
	only_year["year"] = 2000;
	EXPECT_EQ(time.get_unix_time_from_datetime_dict(only_year), 946684800);
	EXPECT_EQ(text(time.get_datetime_string_from_datetime_dict(only_year, true)), "2000-01-01 00:00:00");
}

TEST_F(TimeTest, EmptyDictionariesReportTheirOwnMessages) {
	ErrorCapture capture;
	EXPECT_EQ(time.get_unix_time_from_datetime_dict(Dictionary()), 0);
	EXPECT_EQ(text(time.get_datetime_string_from_datetime_dict(Dictionary(), false)), "");
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].message, "Invalid datetime Dictionary: Dictionary is empty");
	EXPECT_EQ(capture.reports()[1].message, "Invalid datetime Dictionary: Dictionary is empty.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"p_datetime.is_empty()\" is true. Returning: \"\"");
}

TEST_F(TimeTest, FieldErrorsOfTextGiveZero) {
	ErrorCapture capture;
	EXPECT_EQ(time.get_unix_time_from_datetime_string("2023-02-29T00:00:00"), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"day > days_in_this_month\" is true. Returning: 0");
}

TEST_F(TimeTest, ExtremeYearsGiveSomeValueWithoutReports) {
	ErrorCapture capture;
	Dictionary dict;
	dict["year"] = INT64_MAX;
	time.get_unix_time_from_datetime_dict(dict);
	dict["year"] = INT64_MIN;
	time.get_unix_time_from_datetime_dict(dict);
	time.get_datetime_dict_from_unix_time(INT64_MAX);
	time.get_datetime_dict_from_unix_time(INT64_MIN);
	EXPECT_TRUE(capture.empty());
}

TEST_F(TimeTest, OffsetStrings) {
	EXPECT_EQ(text(time.get_offset_string_from_offset_minutes(330)), "+05:30");
	EXPECT_EQ(text(time.get_offset_string_from_offset_minutes(-480)), "-08:00");
	EXPECT_EQ(text(time.get_offset_string_from_offset_minutes(0)), "+00:00");
	EXPECT_EQ(text(time.get_offset_string_from_offset_minutes(6000)), "+100:00");
}

// The system queries copy what the OS reports.
class ClockOS : public TestOS {
public:
	SystemDateTime get_system_date_time(bool p_utc) const override {
		SystemDateTime dt;
		dt.year = 2024;
		dt.month = 5;
		dt.day = 1;
		dt.weekday = 3;
		dt.hour = p_utc ? 11 : 13;
		dt.minute = 45;
		dt.second = 10;
		dt.dst = !p_utc;
		return dt;
	}
	SystemTimeZone get_system_time_zone() const override {
		SystemTimeZone tz;
		tz.bias = 120;
		tz.name = "CEST";
		return tz;
	}
	double get_system_unix_time() const override { return 1714563910.5; }
};

TEST(TimeSystemTest, SystemQueriesCopyTheOsRecords) {
	MainThreadMark main_thread;
	ClockOS os;
	Time time;
	os.ticks_usec = 123456789;
	EXPECT_EQ(text(time.get_datetime_string_from_system()), "2024-05-01T13:45:10");
	EXPECT_EQ(text(time.get_datetime_string_from_system(true, true)), "2024-05-01 11:45:10");
	EXPECT_EQ(text(time.get_date_string_from_system()), "2024-05-01");
	EXPECT_EQ(text(time.get_time_string_from_system(true)), "11:45:10");
	const Dictionary dict = time.get_datetime_dict_from_system();
	EXPECT_EQ(keys_of(dict), (std::vector<std::string>{ "year", "month", "day", "weekday", "hour", "minute", "second", "dst" }));
	EXPECT_EQ(bool(dict["dst"]), true);
	const Dictionary zone = time.get_time_zone_from_system();
	EXPECT_EQ(keys_of(zone), (std::vector<std::string>{ "bias", "name" }));
	EXPECT_EQ(int(zone["bias"]), 120);
	EXPECT_DOUBLE_EQ(time.get_unix_time_from_system(), 1714563910.5);
	EXPECT_EQ(time.get_ticks_usec(), 123456789u);
	EXPECT_EQ(time.get_ticks_msec(), 123456u);
}

TEST(TimeSingletonTest, ASecondTimeIsRefusedAndLeavesTheFirst) {
	MainThreadMark main_thread;
	TestOS os;
	Time *first = memnew(Time);
	EXPECT_EQ(Time::get_singleton(), first);
	{
		ErrorCapture capture;
		Time *second = memnew(Time);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Singleton for Time already exists.");
		memdelete(second);
	}
	EXPECT_EQ(Time::get_singleton(), first);
	memdelete(first);
	EXPECT_EQ(Time::get_singleton(), nullptr);
}

} // namespace
