# The web addresses the program offers its user, in one place for a packager to set
# (cmake -DVELLORAN_DOCS_URL=https://...). An empty address, or one under a name reserved for
# examples and tests (".invalid", "example.com", ...), hides what would open it.
set(VELLORAN_DOCS_URL "" CACHE STRING
    "The online user guide the guide's window links (path /docs/app); empty: no link")
set(VELLORAN_DONATE_URL "" CACHE STRING
    "The donation page Help > Support Velloran and the about page open; empty: not offered")
set(VELLORAN_SOURCE_URL "" CACHE STRING
    "The public source repository the about page names; empty: not named")
set(VELLORAN_COMMUNITY_URL "" CACHE STRING
    "The community chat invitation Help > Community opens; empty: not offered")
# ".invalid" never resolves, so a check against it fails cleanly; the menu hides it.
set(VELLORAN_UPDATE_FEED_URL "https://downloads.velloran.invalid/app/latest.json" CACHE STRING
    "The update feed Help > Check for Updates fetches (path /app/latest.json)")
