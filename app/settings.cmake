# Settings store and single instance sources.
