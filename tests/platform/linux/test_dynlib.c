/* A library with one exported function, opened by the dynamic-library tests. */
int ov_test_answer(void) {
	return 42;
}
