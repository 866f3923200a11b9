// A library under the companion's file name that lacks both of its exports.
extern "C" int TunewickBareCompanionMarker() {
    return 0;
}
