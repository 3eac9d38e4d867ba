// The precompiled headers are built as part of a target, and a target needs a source.
