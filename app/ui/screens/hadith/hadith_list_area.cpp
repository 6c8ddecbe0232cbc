#include "ui/screens/hadith/hadith_list_area.h"

HadithListArea::HadithListArea(QWidget *parent) : QAbstractScrollArea(parent) {}

HadithListArea::~HadithListArea() = default;
