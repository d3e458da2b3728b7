// Compiled only so that the test programs' precompiled header has a target.
