#ifndef QEN_DECIMAL_ROUND_H
#define QEN_DECIMAL_ROUND_H
// Decimal rounding of doubles in exact integer arithmetic: the digits printf
// gives in the C locale (the exact binary value rounded, ties to even) for
// the magnitudes of the solver's fields. Each returns "not handled" outside
// the range its 128-bit arithmetic holds, and the caller converts otherwise.

// %.*f of a finite value into buf of cap characters (not terminated); its
// length, or -1 when not handled.
int ExactFixed(char *buf, int cap, int decimals, double value);

// The exponent of %.*e of a finite non-zero value with digits significant
// digits (precision digits - 1); false when not handled.
bool ExactScientificExponent(double value, int digits, int *exponent);

#endif
