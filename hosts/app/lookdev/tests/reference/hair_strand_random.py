#!/usr/bin/env python3
"""Prints the hair strand random numbers the strand texel test expects: one SplitMix64 step
seeded with id XOR 0x1D0D, in 64-bit wrapping arithmetic, its top 24 bits and their float."""

MASK = (1 << 64) - 1

for strand_id in (0, 1, 1 << 63):
    z = ((strand_id ^ 0x1D0D) + 0x9E3779B97F4A7C15) & MASK
    z ^= z >> 30
    z = (z * 0xBF58476D1CE4E5B9) & MASK
    z ^= z >> 27
    z = (z * 0x94D049BB133111EB) & MASK
    print(strand_id, z >> 40, (z >> 40) * 2.0**-24)
