# Placeholder for generated sources that embed assets (language files, page).
