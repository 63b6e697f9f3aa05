// The one source of each precompiled-header target; it only makes the header get built.
