#include "core/os/time.h"

#include "core/os/os.h"

#include <cmath>

#define UNIX_EPOCH_YEAR_AD 1970 // 1970
#define SECONDS_PER_DAY (24 * 60 * 60) // 86400
#define IS_LEAP_YEAR(year) (!((year) % 4) && (((year) % 100) || !((year) % 400)))
#define YEAR_SIZE(year) (IS_LEAP_YEAR(year) ? 366 : 365)

#define YEAR_KEY "year"
#define MONTH_KEY "month"
#define DAY_KEY "day"
#define WEEKDAY_KEY "weekday"
#define HOUR_KEY "hour"
#define MINUTE_KEY "minute"
#define SECOND_KEY "second"
#define DST_KEY "dst"

namespace {

// Days of each month in common and leap years, January first.
const uint8_t MONTH_DAYS_TABLE[2][12] = {
	{ 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
	{ 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 }
};

// Wrapping arithmetic: years far outside any calendar a script could mean
// (a dictionary may hold any 64-bit year) give some value, never undefined
// behaviour.
int64_t wrap_add(int64_t p_a, int64_t p_b) {
	return int64_t(uint64_t(p_a) + uint64_t(p_b));
}

int64_t wrap_mul(int64_t p_a, int64_t p_b) {
	return int64_t(uint64_t(p_a) * uint64_t(p_b));
}

// Days from 0000-01-01 to January 1 of the year; negative before year 0.
int64_t day_count_of_year(int64_t p_year) {
	if (p_year > 0) {
		const int64_t before = p_year - 1;
		return wrap_add(wrap_mul(365, p_year), before / 4 - before / 100 + before / 400 + 1);
	}
	return wrap_add(wrap_mul(365, p_year), p_year / 4 - p_year / 100 + p_year / 400);
}

const int64_t UNIX_EPOCH_DAY_COUNT = 719528; // day_count_of_year(1970)

// Days in the months before p_month (1-based) of the year; months past the
// table's end are not counted.
int64_t days_before_month(int64_t p_year, int64_t p_month) {
	int64_t days = 0;
	const int leap = IS_LEAP_YEAR(p_year) ? 1 : 0;
	for (int64_t i = 0; i < p_month - 1 && i < 12; i++) {
		days += MONTH_DAYS_TABLE[leap][i];
	}
	return days;
}

struct CalendarDate {
	int64_t year = UNIX_EPOCH_YEAR_AD;
	int month = 1;
	int day = 1;
	int weekday = 4;
};

struct TimeOfDay {
	int hour = 0;
	int minute = 0;
	int second = 0;
};

CalendarDate date_from_unix_time(int64_t p_unix_time) {
	CalendarDate date;
	// The floor of the day quotient makes negative times count back from the
	// previous midnight.
	const int64_t days = int64_t(std::floor(double(p_unix_time) / SECONDS_PER_DAY));
	const int64_t day_number = days + UNIX_EPOCH_DAY_COUNT;

	const int64_t estimate = (day_number * 400) / 146097;
	int64_t year = estimate >= 0 ? estimate : estimate - 1;
	if (day_count_of_year(year) > day_number) {
		year--;
	}
	if (day_count_of_year(year + 1) <= day_number) {
		year++;
	}
	date.year = year;

	int64_t day_of_year = day_number - day_count_of_year(year);
	const int leap = IS_LEAP_YEAR(year) ? 1 : 0;
	int month = 0;
	while (month < 11 && day_of_year >= MONTH_DAYS_TABLE[leap][month]) {
		day_of_year -= MONTH_DAYS_TABLE[leap][month];
		month++;
	}
	date.month = month + 1;
	date.day = int(day_of_year) + 1;

	int64_t weekday = (days + 4) % 7;
	if (weekday < 0) {
		weekday += 7;
	}
	date.weekday = int(weekday);
	return date;
}

TimeOfDay time_from_unix_time(int64_t p_unix_time) {
	int64_t seconds = p_unix_time % SECONDS_PER_DAY;
	if (seconds < 0) {
		seconds += SECONDS_PER_DAY;
	}
	TimeOfDay tod;
	tod.hour = int(seconds / 3600);
	tod.minute = int((seconds / 60) % 60);
	tod.second = int(seconds % 60);
	return tod;
}

int64_t unix_time_from_fields(int64_t p_year, int64_t p_month, int64_t p_day, int64_t p_hour, int64_t p_minute, int64_t p_second) {
	const int64_t days = wrap_add((p_day - 1) + days_before_month(p_year, p_month) - UNIX_EPOCH_DAY_COUNT, day_count_of_year(p_year));
	return wrap_add(wrap_mul(days, SECONDS_PER_DAY), p_hour * 3600 + p_minute * 60 + p_second);
}

} // namespace

// Checks the six fields in their fixed order; the first failure is reported
// under the calling operation and returns m_ret from it.
#define VALIDATE_YMDHMS(m_ret)                                                                                                                                                \
	ERR_FAIL_COND_V_MSG(month == 0, m_ret, "Invalid month value of: " + itos(month) + ", months are 1-indexed and cannot be 0. See the Time.Month enum for valid values."); \
	ERR_FAIL_COND_V_MSG(month < 0, m_ret, "Invalid month value of: " + itos(month) + ".");                                                                                \
	ERR_FAIL_COND_V_MSG(month > 12, m_ret, "Invalid month value of: " + itos(month) + ". See the Time.Month enum for valid values.");                                     \
	ERR_FAIL_COND_V_MSG(hour > 23, m_ret, "Invalid hour value of: " + itos(hour) + ".");                                                                                  \
	ERR_FAIL_COND_V_MSG(hour < 0, m_ret, "Invalid hour value of: " + itos(hour) + ".");                                                                                   \
	ERR_FAIL_COND_V_MSG(minute > 59, m_ret, "Invalid minute value of: " + itos(minute) + ".");                                                                            \
	ERR_FAIL_COND_V_MSG(minute < 0, m_ret, "Invalid minute value of: " + itos(minute) + ".");                                                                             \
	ERR_FAIL_COND_V_MSG(second > 59, m_ret, "Invalid second value of: " + itos(second) + " (leap seconds are not supported).");                                           \
	ERR_FAIL_COND_V_MSG(second < 0, m_ret, "Invalid second value of: " + itos(second) + ".");                                                                             \
	ERR_FAIL_COND_V_MSG(day == 0, m_ret, "Invalid day value of: " + itos(day) + ", days are 1-indexed and cannot be 0.");                                                 \
	ERR_FAIL_COND_V_MSG(day < 0, m_ret, "Invalid day value of: " + itos(day) + ".");                                                                                      \
	/* The month is known to be 1 to 12 here. */                                                                                                                          \
	const int64_t days_in_this_month = MONTH_DAYS_TABLE[IS_LEAP_YEAR(year) ? 1 : 0][month - 1];                                                                           \
	ERR_FAIL_COND_V_MSG(day > days_in_this_month, m_ret, "Invalid day value of: " + itos(day) + " which is larger than the maximum for this month, " + itos(days_in_this_month) + ".");

// Splits ISO 8601 text into the six fields (which start at 1970-01-01
// 00:00:00); a malformed date or time part is reported under the calling
// operation and returns m_ret from it. Anything after the digits of a piece
// (zone letters, offsets, fractions of a second) is ignored.
#define PARSE_ISO8601_STRING(m_ret)                                                             \
	int64_t year = UNIX_EPOCH_YEAR_AD;                                                          \
	int64_t month = MONTH_JANUARY;                                                              \
	int64_t day = 1;                                                                            \
	int64_t hour = 0;                                                                           \
	int64_t minute = 0;                                                                         \
	int64_t second = 0;                                                                         \
	{                                                                                           \
		bool has_date = false, has_time = false;                                                \
		String date, time;                                                                      \
		if (p_datetime.find_char('T') > 0) {                                                    \
			has_date = has_time = true;                                                         \
			const Vector<String> array = p_datetime.split("T");                                 \
			ERR_FAIL_COND_V_MSG(array.size() < 2, m_ret, "Invalid ISO 8601 date/time string."); \
			date = array[0];                                                                    \
			time = array[1];                                                                    \
		} else if (p_datetime.find_char(' ') > 0) {                                             \
			has_date = has_time = true;                                                         \
			const Vector<String> array = p_datetime.split(" ");                                 \
			ERR_FAIL_COND_V_MSG(array.size() < 2, m_ret, "Invalid ISO 8601 date/time string."); \
			date = array[0];                                                                    \
			time = array[1];                                                                    \
		} else if (p_datetime.find_char('-', 1) != -1) {                                        \
			has_date = true;                                                                    \
			date = p_datetime;                                                                  \
		} else if (p_datetime.find_char(':') > 0) {                                             \
			has_time = true;                                                                    \
			time = p_datetime;                                                                  \
		}                                                                                       \
		if (has_date) {                                                                         \
			const Vector<int> array = date.split_ints("-", false);                              \
			ERR_FAIL_COND_V_MSG(array.size() < 3, m_ret, "Invalid ISO 8601 date string.");      \
			year = array[0];                                                                    \
			month = array[1];                                                                   \
			day = array[2];                                                                     \
			/* A leading "-" is the sign of the year, which the split dropped. */               \
			if (p_datetime.find_char('-') == 0) {                                               \
				year *= -1;                                                                     \
			}                                                                                   \
		}                                                                                       \
		if (has_time) {                                                                         \
			const Vector<int> array = time.split_ints(":", false);                              \
			ERR_FAIL_COND_V_MSG(array.size() < 3, m_ret, "Invalid ISO 8601 time string.");      \
			hour = array[0];                                                                    \
			minute = array[1];                                                                  \
			second = array[2];                                                                  \
		}                                                                                       \
	}

// The six fields of a date-time dictionary, absent keys at their defaults.
#define EXTRACT_FROM_DICTIONARY                                                                   \
	const int64_t year = p_datetime.has(YEAR_KEY) ? int64_t(p_datetime[YEAR_KEY]) : UNIX_EPOCH_YEAR_AD; \
	const int64_t month = p_datetime.has(MONTH_KEY) ? int32_t(p_datetime[MONTH_KEY]) : 1;               \
	const int64_t day = p_datetime.has(DAY_KEY) ? int32_t(p_datetime[DAY_KEY]) : 1;                     \
	const int64_t hour = p_datetime.has(HOUR_KEY) ? int32_t(p_datetime[HOUR_KEY]) : 0;                  \
	const int64_t minute = p_datetime.has(MINUTE_KEY) ? int32_t(p_datetime[MINUTE_KEY]) : 0;            \
	const int64_t second = p_datetime.has(SECOND_KEY) ? int32_t(p_datetime[SECOND_KEY]) : 0;

Time *Time::singleton = nullptr;

Time *Time::get_singleton() {
	return singleton;
}

Dictionary Time::get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const {
	const CalendarDate date = date_from_unix_time(p_unix_time_val);
	const TimeOfDay tod = time_from_unix_time(p_unix_time_val);
	Dictionary datetime;
	datetime[YEAR_KEY] = date.year;
	datetime[MONTH_KEY] = date.month;
	datetime[DAY_KEY] = date.day;
	datetime[WEEKDAY_KEY] = date.weekday;
	datetime[HOUR_KEY] = tod.hour;
	datetime[MINUTE_KEY] = tod.minute;
	datetime[SECOND_KEY] = tod.second;
	return datetime;
}

Dictionary Time::get_date_dict_from_unix_time(int64_t p_unix_time_val) const {
	const CalendarDate date = date_from_unix_time(p_unix_time_val);
	Dictionary datetime;
	datetime[YEAR_KEY] = date.year;
	datetime[MONTH_KEY] = date.month;
	datetime[DAY_KEY] = date.day;
	datetime[WEEKDAY_KEY] = date.weekday;
	return datetime;
}

Dictionary Time::get_time_dict_from_unix_time(int64_t p_unix_time_val) const {
	const TimeOfDay tod = time_from_unix_time(p_unix_time_val);
	Dictionary datetime;
	datetime[HOUR_KEY] = tod.hour;
	datetime[MINUTE_KEY] = tod.minute;
	datetime[SECOND_KEY] = tod.second;
	return datetime;
}

static String format_datetime(int64_t p_year, int64_t p_month, int64_t p_day, int64_t p_hour, int64_t p_minute, int64_t p_second, bool p_use_space) {
	const char *format = p_use_space ? "%04d-%02d-%02d %02d:%02d:%02d" : "%04d-%02d-%02dT%02d:%02d:%02d";
	return vformat(format, p_year, p_month, p_day, p_hour, p_minute, p_second);
}

String Time::get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space) const {
	const CalendarDate date = date_from_unix_time(p_unix_time_val);
	const TimeOfDay tod = time_from_unix_time(p_unix_time_val);
	return format_datetime(date.year, date.month, date.day, tod.hour, tod.minute, tod.second, p_use_space);
}

String Time::get_date_string_from_unix_time(int64_t p_unix_time_val) const {
	const CalendarDate date = date_from_unix_time(p_unix_time_val);
	return vformat("%04d-%02d-%02d", date.year, date.month, date.day);
}

String Time::get_time_string_from_unix_time(int64_t p_unix_time_val) const {
	const TimeOfDay tod = time_from_unix_time(p_unix_time_val);
	return vformat("%02d:%02d:%02d", tod.hour, tod.minute, tod.second);
}

Dictionary Time::get_datetime_dict_from_datetime_string(const String &p_datetime, bool p_weekday) const {
	PARSE_ISO8601_STRING(Dictionary())
	Dictionary dict;
	dict[YEAR_KEY] = year;
	dict[MONTH_KEY] = month;
	dict[DAY_KEY] = day;
	if (p_weekday) {
		int64_t weekday = wrap_add((day - 1) + days_before_month(year, month) - (UNIX_EPOCH_DAY_COUNT - 4), day_count_of_year(year)) % 7;
		if (weekday < 0) {
			weekday += 7;
		}
		dict[WEEKDAY_KEY] = weekday;
	}
	dict[HOUR_KEY] = hour;
	dict[MINUTE_KEY] = minute;
	dict[SECOND_KEY] = second;
	return dict;
}

String Time::get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), "", "Invalid datetime Dictionary: Dictionary is empty.");
	EXTRACT_FROM_DICTIONARY
	VALIDATE_YMDHMS("")
	return format_datetime(year, month, day, hour, minute, second, p_use_space);
}

int64_t Time::get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), 0, "Invalid datetime Dictionary: Dictionary is empty");
	EXTRACT_FROM_DICTIONARY
	VALIDATE_YMDHMS(0)
	return unix_time_from_fields(year, month, day, hour, minute, second);
}

int64_t Time::get_unix_time_from_datetime_string(const String &p_datetime) const {
	PARSE_ISO8601_STRING(-1)
	VALIDATE_YMDHMS(0)
	return unix_time_from_fields(year, month, day, hour, minute, second);
}

String Time::get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const {
	String sign;
	if (p_offset_minutes < 0) {
		sign = "-";
		p_offset_minutes = -p_offset_minutes;
	} else {
		sign = "+";
	}
	// Whole hours are not limited to two digits.
	return vformat("%s%02d:%02d", sign, p_offset_minutes / 60, p_offset_minutes % 60);
}

Dictionary Time::get_datetime_dict_from_system(bool p_utc) const {
	const OS::SystemDateTime dt = OS::get_singleton()->get_system_date_time(p_utc);
	Dictionary datetime;
	datetime[YEAR_KEY] = dt.year;
	datetime[MONTH_KEY] = dt.month;
	datetime[DAY_KEY] = dt.day;
	datetime[WEEKDAY_KEY] = dt.weekday;
	datetime[HOUR_KEY] = dt.hour;
	datetime[MINUTE_KEY] = dt.minute;
	datetime[SECOND_KEY] = dt.second;
	datetime[DST_KEY] = dt.dst;
	return datetime;
}

Dictionary Time::get_date_dict_from_system(bool p_utc) const {
	const OS::SystemDateTime dt = OS::get_singleton()->get_system_date_time(p_utc);
	Dictionary date_dictionary;
	date_dictionary[YEAR_KEY] = dt.year;
	date_dictionary[MONTH_KEY] = dt.month;
	date_dictionary[DAY_KEY] = dt.day;
	date_dictionary[WEEKDAY_KEY] = dt.weekday;
	return date_dictionary;
}

Dictionary Time::get_time_dict_from_system(bool p_utc) const {
	const OS::SystemDateTime dt = OS::get_singleton()->get_system_date_time(p_utc);
	Dictionary time_dictionary;
	time_dictionary[HOUR_KEY] = dt.hour;
	time_dictionary[MINUTE_KEY] = dt.minute;
	time_dictionary[SECOND_KEY] = dt.second;
	return time_dictionary;
}

String Time::get_datetime_string_from_system(bool p_utc, bool p_use_space) const {
	const OS::SystemDateTime dt = OS::get_singleton()->get_system_date_time(p_utc);
	return format_datetime(dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second, p_use_space);
}

String Time::get_date_string_from_system(bool p_utc) const {
	const OS::SystemDateTime dt = OS::get_singleton()->get_system_date_time(p_utc);
	return vformat("%04d-%02d-%02d", dt.year, dt.month, dt.day);
}

String Time::get_time_string_from_system(bool p_utc) const {
	const OS::SystemDateTime dt = OS::get_singleton()->get_system_date_time(p_utc);
	return vformat("%02d:%02d:%02d", dt.hour, dt.minute, dt.second);
}

Dictionary Time::get_time_zone_from_system() const {
	const OS::SystemTimeZone info = OS::get_singleton()->get_system_time_zone();
	Dictionary ret_timezone;
	ret_timezone["bias"] = info.bias;
	ret_timezone["name"] = info.name;
	return ret_timezone;
}

double Time::get_unix_time_from_system() const {
	return OS::get_singleton()->get_system_unix_time();
}

uint64_t Time::get_ticks_msec() const {
	return OS::get_singleton()->get_ticks_msec();
}

uint64_t Time::get_ticks_usec() const {
	return OS::get_singleton()->get_ticks_usec();
}

void Time::_bind_methods() {
	ClassDB::bind_method("get_datetime_dict_from_unix_time", &Time::get_datetime_dict_from_unix_time);
	ClassDB::bind_method("get_date_dict_from_unix_time", &Time::get_date_dict_from_unix_time);
	ClassDB::bind_method("get_time_dict_from_unix_time", &Time::get_time_dict_from_unix_time);
	ClassDB::bind_method("get_datetime_string_from_unix_time", &Time::get_datetime_string_from_unix_time, false);
	ClassDB::bind_method("get_date_string_from_unix_time", &Time::get_date_string_from_unix_time);
	ClassDB::bind_method("get_time_string_from_unix_time", &Time::get_time_string_from_unix_time);
	ClassDB::bind_method("get_datetime_dict_from_datetime_string", &Time::get_datetime_dict_from_datetime_string);
	ClassDB::bind_method("get_datetime_string_from_datetime_dict", &Time::get_datetime_string_from_datetime_dict);
	ClassDB::bind_method("get_unix_time_from_datetime_dict", &Time::get_unix_time_from_datetime_dict);
	ClassDB::bind_method("get_unix_time_from_datetime_string", &Time::get_unix_time_from_datetime_string);
	ClassDB::bind_method("get_offset_string_from_offset_minutes", &Time::get_offset_string_from_offset_minutes);

	ClassDB::bind_method("get_datetime_dict_from_system", &Time::get_datetime_dict_from_system, false);
	ClassDB::bind_method("get_date_dict_from_system", &Time::get_date_dict_from_system, false);
	ClassDB::bind_method("get_time_dict_from_system", &Time::get_time_dict_from_system, false);
	ClassDB::bind_method("get_datetime_string_from_system", &Time::get_datetime_string_from_system, false, false);
	ClassDB::bind_method("get_date_string_from_system", &Time::get_date_string_from_system, false);
	ClassDB::bind_method("get_time_string_from_system", &Time::get_time_string_from_system, false);
	ClassDB::bind_method("get_time_zone_from_system", &Time::get_time_zone_from_system);
	ClassDB::bind_method("get_unix_time_from_system", &Time::get_unix_time_from_system);
	ClassDB::bind_method("get_ticks_msec", &Time::get_ticks_msec);
	ClassDB::bind_method("get_ticks_usec", &Time::get_ticks_usec);

	BIND_ENUM_CONSTANT(Month, MONTH_JANUARY);
	BIND_ENUM_CONSTANT(Month, MONTH_FEBRUARY);
	BIND_ENUM_CONSTANT(Month, MONTH_MARCH);
	BIND_ENUM_CONSTANT(Month, MONTH_APRIL);
	BIND_ENUM_CONSTANT(Month, MONTH_MAY);
	BIND_ENUM_CONSTANT(Month, MONTH_JUNE);
	BIND_ENUM_CONSTANT(Month, MONTH_JULY);
	BIND_ENUM_CONSTANT(Month, MONTH_AUGUST);
	BIND_ENUM_CONSTANT(Month, MONTH_SEPTEMBER);
	BIND_ENUM_CONSTANT(Month, MONTH_OCTOBER);
	BIND_ENUM_CONSTANT(Month, MONTH_NOVEMBER);
	BIND_ENUM_CONSTANT(Month, MONTH_DECEMBER);

	BIND_ENUM_CONSTANT(Weekday, WEEKDAY_SUNDAY);
	BIND_ENUM_CONSTANT(Weekday, WEEKDAY_MONDAY);
	BIND_ENUM_CONSTANT(Weekday, WEEKDAY_TUESDAY);
	BIND_ENUM_CONSTANT(Weekday, WEEKDAY_WEDNESDAY);
	BIND_ENUM_CONSTANT(Weekday, WEEKDAY_THURSDAY);
	BIND_ENUM_CONSTANT(Weekday, WEEKDAY_FRIDAY);
	BIND_ENUM_CONSTANT(Weekday, WEEKDAY_SATURDAY);
}

Time::Time() {
	ERR_FAIL_COND_MSG(singleton, "Singleton for Time already exists.");
	singleton = this;
}

Time::~Time() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
