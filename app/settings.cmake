# Settings store and single instance sources: the settings logic is core, its QSettings backend
# and the single instance are GUI.
target_sources(rcterm_core PRIVATE
  baud_rates.cpp
  load_settings.cpp
  save_settings.cpp
  settings_store.cpp
)
if(RCTERM_GUI)
  target_sources(rcterm_gui PRIVATE
    qsettings_store.cpp
    single_instance.cpp
  )
endif()
