# Settings store and single instance sources.
target_sources(rcterm_core PRIVATE
  baud_rates.cpp
  load_settings.cpp
  save_settings.cpp
  settings_store.cpp
)
target_sources(rcterm_gui PRIVATE
  qsettings_store.cpp
  single_instance.cpp
)
