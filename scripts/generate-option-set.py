#!/usr/bin/env python3
# Writes the product option set from one list, so that its files never disagree:
#   resources/Lobpress/Resources/Lobpress.ppd, resources/Lobpress/Resources/ConvertTable.plist,
#   resources/Lobpress/Resources/PanesTree.plist, the option panes' resources
#   (Lobpress/plugins/panes/bundles/<Pane>/{PaneLayout.plist, UI.plist, en.lproj/UI.strings})
#   and docs/option-set.md.
# Usage: scripts/generate-option-set.py resources/Lobpress/Resources docs/option-set.md [PANE-RESOURCES]
# The output is the same on every run (sorted plist keys, fixed orders).
import plistlib, collections, os, re, sys

TRAYS = ["Auto", "TrayMSI", "TrayInterposer", "TraySystemSetting", "TrayJobSameTray", "TrayStock"]
TRAY_TAGS = {"Auto": 0, "TrayMSI": 50, "TrayInterposer": 60, "TraySystemSetting": 97, "TrayJobSameTray": 98, "TrayStock": 99}
TRAY_NUMBERED = ["Tray%d" % i for i in range(1, 10)]

PAPERS = [("A3",1),("A4LEF",2),("A4SEF",3),("A5",4),("B4",5),("B5LEF",6),("B5SEF",7),("B6",8),("80x100LEF",10),("80x100SEF",11),("85x110LEF",12),("85x110SEF",13),("85x130",14),("85x140",15),("110x170",16),("120x180",17),("126x177",18),("Hagaki",19),("DoublePostcardSEF",22),("A2LEF",30),("B3LEF",38),("A4Booklet",49),("B5Booklet",50),("A5Booklet",51),("85x110Booklet",52),("A5LEF",53),("130x180",57),("A6",62),("126x192",65),("260x180",66),("130x190",67),("Envchou3SEF",68),("A6Booklet",71),("B6Booklet",72),("8Kai",76),("16KaiLEF",77),("Envkaku2SEF",78),("16Kai",79),("8KaiC",82),("16KaiC",83),("16KaiLEFC",84),("Envkaku20",88),("Envkaku6",89),("260x190",104),("Kikuban16LEF",106),("Kikuban16SEF",107),("Kikuban8LEF",108),("Kikuban8SEF",109),("Kikuban4SEF",110),("Shirokuban16LEF",111),("Shirokuban16SEF",112),("Shirokuban8SEF",113),("Envkaku1SEF",114),("Envkaku3LEF",115),("Envkaku3SEF",116),("Envyou2SEF",117),("Envyou3SEF",118),("Envyou4SEF",119),("Envyouchou3LEF",120),("Envyouchou3SEF",121),("Envkaku7SEF",129),("Envkaku8SEF",130),("Envyou6SEF",131),("Envchou1SEF",132),("Envchou2SEF",133),("110x150SEF",134),("A4CoverLEF",135),("90x110LEF",137),("SpecialA4LEF",139),("SpecialA4SEF",140),("DtSpecialA3SEF",142),("40x60",81),("50x70SEF",145)]

# Option = (keyword, kind, choices or None, default, tag, extra)
# kinds: PickOne, Boolean (in the PPD); Text, Number, Size, Password (pane fields, table only);
#        Internal (pane key, no tag); Table (server-only keyword written by the converter)
O = []
def pick(kw, choices, default, tag, items=None, text=None, group="General"):
    O.append(dict(kw=kw, kind="PickOne", choices=choices, default=default, tag=tag, items=items, text=text or kw, group=group))
def boolean(kw, default, tag, text=None, group="General"):
    O.append(dict(kw=kw, kind="Boolean", choices=["True", "False"], default=default, tag=tag, text=text or kw, group=group))
def field(kw, kind, tag, extra=None, note=""):
    O.append(dict(kw=kw, kind=kind, choices=None, default=None, tag=tag, extra=extra or {}, note=note))
# A resource the job names from one of the print server's lists (see SERVER_LISTS):
# its pane offers "none" (the empty value) and the names the destination's server
# lists; the name travels as text, like a free-text field.
def resource(kw, tag, server_list):
    assert server_list in SERVER_LISTS, server_list
    O.append(dict(kw=kw, kind="Resource", choices=None, default=None, tag=tag, extra={}, list=server_list,
                  note="a name from the server's %s list; empty: none" % SERVER_LISTS[server_list]))

# The server's resource lists an option can name, as the option panes ask the host
# for them: list name -> what the list holds.
SERVER_LISTS = {"calibration": "calibration file", "deviceLink": "device-link profile",
                "userTrc": "user TRC profile", "densityAdjust": "density-adjustment profile", "font": "font",
                "imposition": "imposition template", "normalizer": "normalizer",
                "trapping": "trapping", "watermark": "watermark", "form": "form",
                "pagination": "pagination template", "customNote": "custom note", "note": "note",
                "jobFolder": "job folder"}

def indexed(choices, start=0):
    return [(c, start + i) for i, c in enumerate(choices)]

# Job and identity
field("JobName", "Text", "JJN", note="job name; the option string adds the document name when empty")
field("JobUserName", "Text", "JUN", note="user name; the option string adds the login name when empty")
field("CalibrationJob", "Table", "CALIB_JOB", {"tagValueType": "Boolean"}, note="set only for calibration jobs; its presence makes the job name Windows-safe")
pick("AuthJobUserIdType", ["Login", "Input"], "Login", None, group="Security")
field("AuthJobUserId", "Text", "AU_UID")
field("AuthJobPassword", "Password", "AU_PWD")
boolean("SecurityPrint", "False", "SEC_PRINT", group="Security")
field("SecurityPrintPassword", "Password", "SEC_PWD")
field("RscPassword", "Password", "RSC_PWD")
boolean("MailNotifyJobEnd", "False", "ML_NOTIFY", group="Security")
field("MailAddress", "Text", "ML_ADDR")
resource("JobFolder", "JOB_FOLDER", "jobFolder")
pick("Duplex", ["None", "DuplexNoTumble", "DuplexTumble"], "None", "PR_DUPLEX", group="Layout")
boolean("Collate", "True", "PR_COLLATE", group="Layout")
field("Copies", "Number", "PR_COPIES", {"format": "0"})

# Paper and trays
tray_items = [(t, TRAY_TAGS[t]) for t in TRAYS] + [("Tray%d", 0)]
for prefix, tagp in [("OVInputSlot", "TR"), ("BlankPapersFront", "BPF"), ("BlankPapersBack", "BPB"),
                     ("Separators", "SEP"), ("Imposition1st", "IMP1"), ("CoverPage", "CVR")]:
    tray = prefix if prefix == "OVInputSlot" else prefix + "Tray"
    stock = "Stock" if prefix == "OVInputSlot" else prefix + "Stock"
    pick(tray, TRAYS + TRAY_NUMBERED, "Auto", tagp + "_TRAY", tray_items, group="Paper")
    if prefix != "CoverPage":
        field(stock + "Name", "Text", tagp + "_STKNM")
    pick(stock + "Type", ["Name", "Property"], "Property", tagp + "_STKTP", group="Paper")
pick("ChgPrintPaperSizeType", ["NoChange"] + [p for p, _ in PAPERS], "NoChange", "PS_TYPE",
     [("NoChange", 0), ("Custom", 255)] + PAPERS, group="Paper")
field("ChgPrintPaperSizeLength", "Size", "PS_LEN")
field("ChgPrintPaperSizeWidth", "Size", "PS_WID")
field("PageSize", "PageSize", "PS_PAGE", {"items": [("A4", 0), ("A3", 1), ("Letter", 2)]}, note="A4 (0), A3 (1), Letter (2); PPD choices A4, A3, Letter (PageRegion follows it)")
pick("DocumentOrientation", ["Portrait", "Landscape"], "Portrait", "DOC_ORIENT", group="Layout")

# Page ranges and records
pick("PhysicalPageRangeMode", ["All", "Appoint"], "All", "PG_PRMODE", group="Layout")
field("PhysicalPageRange", "Text", "PG_PRANGE")
pick("LogicalPageRangeMode", ["All", "Appoint"], "All", "PG_LRMODE", group="Layout")
field("LogicalPageRange", "Text", "PG_LRANGE")
pick("RecordDiv", ["Off", "Record", "Page"], "Off", "RC_DIV", group="Layout")
boolean("RecordSpec", "False", "RC_SPEC", group="Layout")
field("RecordSpecNumber", "Number", "RC_SPECNO", {"format": "0"})

# Imposition
pick("ImpositionMode", ["Off", "Template", "Job"], "Off", "IMP_MODE", group="Imposition")
pick("ImpositionCustomMode", ["Advanced", "Nup", "Booklet"], "Advanced", "IMP_CMODE", group="Imposition")
resource("ImpositionTemplate", "IMP_TMPL", "imposition")
pick("ImpositionVariablePrintMode", ["Off", "UseForm"], "Off", "IMP_VPMODE", group="Imposition")
resource("ImpositionFormName", "IMP_FORM", "form")
pick("ImpositionPaginationMode", ["Off", "Template"], "Off", "IMP_PGMODE", group="Imposition")
resource("ImpositionPaginationTemplate", "IMP_PGTMPL", "pagination")
boolean("ImpositionWaterMark", "False", "IMP_WMARK", group="Imposition")
resource("ImpositionWaterMarkName", "IMP_WMNAME", "watermark")
field("ImpositionFormPositionWidth", "Size", "IMP_FPOSW")
field("ImpositionFormPositionLength", "Size", "IMP_FPOSL")
pick("ColorMode", ["Gray", "Color"], "Gray", "IMP_CLRMD", group="Imposition")
boolean("Fitting", "False", "IMP_FIT", group="Imposition")
field("LayoutRepeatX", "Table", "IMP_REPX")
field("LayoutRepeatY", "Table", "IMP_REPY")
pick("SheetDirection", ["Portrait", "Landscape"], "Landscape", "IMP_SHTDIR", group="Imposition")
pick("FinishSheetDirection", ["Portrait", "Landscape"], "Portrait", "IMP_FINDIR", group="Imposition")
field("FinishFixedForm", "Table", "IMP_FINFORM")
field("FinishedSizeName", "Table", "IMP_FINNAME")
field("FinishedSizeHeight", "Table", "IMP_FINH")
field("FinishedSizeWidth", "Table", "IMP_FINW")
field("LayoutBaseFile", "Table", "IMP_BASEFILE")
boolean("ImpositionAutoDuplex", "False", "IMP_ADUP", group="Imposition")
boolean("CreepSetting", "False", "IMP_CREEP", group="Imposition")
field("CreepTotalOffset", "Table", "IMP_CRTOT")
field("CreepInitialOffsetX", "Table", "IMP_CRINIX")
field("BackMargin", "Table", "IMP_BKMRG")
pick("RotationAngle", ["Rotate0", "Rotate90", "Rotate180", "Rotate270"], "Rotate0", "IMP_ROT", group="Imposition")
pick("FascicleMode", ["None", "Fascicle"], "None", "IMP_FASMODE", group="Imposition")
field("NumberOfFascicle", "Table", "IMP_FASNUM")
pick("NupLayout", ["Z", "N", "ReverseZ", "ReverseN"], "Z", "IMP_NUPLYT", group="Imposition")
field("FixedForm", "Table", "IMP_FIXFORM")
field("SheetSizeName", "Table", "IMP_SHTNAME")
field("SheetSizeHeight", "Table", "IMP_SHTH")
field("SheetSizeWidth", "Table", "IMP_SHTW")
for k in ["ImpositionMode_ImpositionCustomMode", "ImpositionNup_NumOfPages", "ImpositionNup_Fitting",
          "ImpositionBooklet_Fitting", "ImpositionBooklet_LayoutBaseFile", "ImpositionBooklet_CreepTotalOffset"]:
    field(k, "Internal", None)

# Pagination, forms, watermarks, memos
pick("PaginationMode", ["Off", "Template"], "Off", "PG_MODE", group="Stamp")
resource("PaginationTemplate", "PG_TMPL", "pagination")
pick("VariablePrintMode", ["Off", "UseForm"], "Off", "VP_MODE", group="Stamp")
resource("FormName", "VP_FORM", "form")
field("FormPositionWidth", "Size", "VP_FPOSW")
field("FormPositionLength", "Size", "VP_FPOSL")
pick("OVFormNo", ["None"] + ["Form%d" % i for i in range(1, 11)], "None", "OV_FORMNO", [("None", 0), ("Form%d", 0)], group="Stamp")
boolean("WaterMark", "False", "WM_ON", group="Stamp")
resource("WaterMarkName", "WM_NAME", "watermark")
boolean("OptionMemo", "False", "MM_OPT", group="Stamp")
resource("OptionMemoFile", "MM_OPTFILE", "note")
boolean("UserDefineMemo", "False", "MM_USR", group="Stamp")
resource("UserDefineMemoFile", "MM_USRFILE", "customNote")
boolean("MemoComment", "False", "MM_CMT", group="Stamp")
field("MemoCommentContent", "Text", "MM_CMTTXT")
resource("MemoCommentFont", "MM_CMTFONT", "font")

# Finishing
pick("Punch", ["None", "Left", "Right", "Top", "Bottom", "MixSize"], "None", "FN_PUNCH", group="Finishing")
pick("PunchHoles", ["None", "Holes2", "Holes3", "Holes4", "HolesMulti"], "None", "FN_PHOLES", group="Finishing")
field("Punch_PunchHoles", "Internal", None)
# Output tray, staples, folds and crease modes: the values the finishing devices'
# capability tables name (the panes offer what the destination's server has).
# Creases at given positions are the crease count and positions below, not a mode
# (libcups would also read a "Custom" choice back as "_Custom").
OUTPUT_TRAYS = ["Auto", "Toptray", "Stackertray", "Stackertray2", "Autochange", "Documentfinishing",
                "Stackertoptray", "P7finishertray", "P7finishertoptray", "Stackertoptray2", "Bin", "Pdl"]
pick("OVOutputBin", OUTPUT_TRAYS, "Auto", "OUT_TRAY", group="Finishing")
STAPLES = ["TopLeftCorner", "TopRightCorner", "BottomLeftCorner", "BottomRightCorner", "MixSizeCorner",
           "TopEdge", "BottomEdge", "LeftEdge", "RightEdge", "MixSizeEdge", "SaddleInside", "SaddleOutside",
           "Saddle", "TopCenter", "BottomCenter", "LeftCenter", "RightCenter", "TopEdge4", "BottomEdge4",
           "LeftEdge4", "RightEdge4"]
pick("Staple", ["None"] + STAPLES, "None", "FN_STAPLE", group="Finishing")
FOLDS = ["BifoldInside", "BifoldOutside", "Bifold", "ZfoldRightBind", "ZfoldLeftBind", "MixSizeZfold",
         "C_TrifoldInside", "C_TrifoldOutside", "Z_TrifoldInside", "Z_TrifoldOutside"]
pick("Fold", ["None"] + FOLDS, "None", "FN_FOLD", group="Finishing")
CREASE_MODES = ["SaddleFold", "CTriFold", "ZTriFold", "ZFoldRightBind", "ZFoldLeftBind", "DoubleGateFold",
                "ParallelFold", "3LineAccordionFold", "4LineAccordionFold", "5LineAccordionFold"]
pick("CreaseMode", ["None"] + CREASE_MODES, "None", "FN_CRMODE", group="Finishing")
pick("CreaseNum", ["0", "1", "2", "3", "4", "5"], "0", "FN_CRNUM", [("%d", 0)], group="Finishing")
for i in range(1, 6):
    field("CreasePosition%d" % i, "Size", "FN_CRPOS%d" % i)
    pick("CreaseDirection%d" % i, ["Up", "Down"], "Up", "FN_CRDIR%d" % i, group="Finishing")
    pick("CreasePressureLevel%d" % i, ["Level%d" % n for n in range(1, 6)], "Level3", "FN_CRPRS%d" % i,
         [("Level%d", 0)], group="Finishing")
for kw, tag in [("TopAndTailTrimFinishSize", "FN_TTFIN"), ("TopAndTailTrimRearCutSize", "FN_TTREAR"),
                ("TopAndTailTrimFrontCutSize", "FN_TTFRONT"), ("TrimmerFinishedSize", "FN_TRFIN"),
                ("TrimmerCutSize", "FN_TRCUT")]:
    field(kw, "Size", tag)

# Print position
for kw, tag in [("PrintPositionFrontWidth", "PP_FW"), ("PrintPositionFrontLength", "PP_FL"),
                ("PrintPositionBackWidth", "PP_BW"), ("PrintPositionBackLength", "PP_BL")]:
    field(kw, "Size", tag)
    field(kw + "Mag", "Magnification", tag + "MAG")

# Image quality and colour
field("MinimumLineWidthValue", "LineWidth", "IQ_MINLW")
boolean("OutlineEmphasis", "False", "IQ_OUTLN", group="ImageQuality")
pick("OutlineEmphasisLevel", ["Emphasis%d" % i for i in range(0, 4)], "Emphasis0", "IQ_OUTLNLV",
     [("Emphasis%d", 0)], group="ImageQuality")
pick("GraphicsTreatmentEx", ["System", "JobImage", "JobText"], "System", None, group="ImageQuality")
pick("GraphicsTreatmentBase", ["System", "Job"], "System", "IQ_GTBASE", group="ImageQuality")
pick("GraphicsTreatmentMode", ["Image", "Text"], "Image", "IQ_GTMODE", group="ImageQuality")
pick("PrinterMode", ["Contone600dpi", "Halftone1200dpi"], "Contone600dpi", "IQ_PRMODE", group="ImageQuality")
for kw, tag in [("IQImageSettingToText", "IQ_IMG2TXT"), ("IQImageSettingToText1200dpi", "IQ_IMG2TXT12")]:
    pick(kw, ["Off", "On"], "Off", tag, group="ImageQuality")
for kw, tag in [("IndividualGraphicsScreen", "IQ_GSCREEN"), ("IndividualGraphicsScreen1200dpi", "IQ_GSCREEN12")]:
    pick(kw, ["Auto"] + ["Screen%d" % i for i in range(1, 5)], "Auto", tag, [("Auto", 0), ("Screen%d", 0)],
         group="ImageQuality")
pick("ImageProfile", ["Auto"] + ["Profile%d" % i for i in range(1, 21)], "Auto", "IQ_IMGPROF",
     [("Auto", 0), ("Profile%d", 100)], group="ImageQuality")
field("OVGamma", "Decimal", "IQ_GAMMA", {"magnification": 10.0, "format": "0.0"})
boolean("ImageUserAdjust", "False", "IQ_IMGADJ", group="ImageQuality")
resource("ImageUserAdjustName", "IQ_IMGADJNM", "userTrc")
boolean("TextUserAdjust", "False", "IQ_TXTADJ", group="ImageQuality")
resource("TextUserAdjustName", "IQ_TXTADJNM", "userTrc")
resource("DensityAdjustProfile", "IQ_DENSADJ", "densityAdjust")
pick("ColorModel", ["CMYK1", "CMYK2", "Gray"], "CMYK1", "CL_MODEL", group="Color")
resource("CalibrationFile", "CL_CALIB", "calibration")
resource("DeviceLinkProfile", "CL_DEVLINK", "deviceLink")
RGB = ["None", "sRGB", "RGB", "AdobeRGB", "sRGBAutoAdjust", "sRGBAutoPerson", "sRGBAutoScene", "sRGBAutoOnSitePhoto"]
pick("OVRGBColorCorrect", RGB, "sRGB", "CL_RGBMD", indexed(RGB), group="Color")
boolean("OVSRGBAuto", "False", None, group="Color")
pick("OVSRGBAutoType", RGB[4:], "sRGBAutoAdjust", None, group="Color")
field("OVRIPMode", "Table", "RIP_MODE", {"items": [("CPSI", 0), ("APPE", 1)]}, note="CPSI (0), APPE (1)")
resource("NormalizerFile", "RIP_NORM", "normalizer")
resource("TrappingFile", "RIP_TRAP", "trapping")
SAVE = ["None"] + ["%s%ddpi" % (t, r) for t in ("TIFF", "PDF") for r in (300, 600, 1200)]
pick("OVSaveFile", SAVE, "None", None, group="Output")
field("__OVSaveFile_FileType__", "Table", "SP_SAVEFT", {"items": [("None", 0), ("TIFF", 1), ("PDF", 2)]}, note="None (0), TIFF (1), PDF (2)")
field("__OVSaveFile_DPI__", "Table", "SP_TFDPI", {"format": "0"}, note="resolution of the saved file, dpi")

# --- checks ---
tags = [o["tag"] for o in O if o["tag"]]
dups = [t for t, n in collections.Counter(tags).items() if n > 1]
assert not dups, dups
kws = [o["kw"] for o in O]
assert len(kws) == len(set(kws)), [k for k, n in collections.Counter(kws).items() if n > 1]

# --- convert table ---
table = {}
for o in O:
    if not o["tag"]:
        continue
    e = {"tagKey": o["tag"]}
    items = o.get("items") or (o.get("extra") or {}).get("items")
    if o["kind"] == "Boolean":
        e["tagValueType"] = "Boolean"
    elif items:
        plain = [(k, v) for k, v in items if not k.endswith("%d")]
        fam = [(k, v) for k, v in items if k.endswith("%d")]
        e["items"] = [{"optionKeyword": k, "tagValue": v} for k, v in plain + fam]
    elif o["kind"] == "PickOne":
        e["items"] = [{"optionKeyword": k, "tagValue": i} for i, k in enumerate(o["choices"])]
    for k, v in (o.get("extra") or {}).items():
        if k != "items":
            e[k] = v
    table[o["kw"]] = e
with open(sys.argv[1] + "/ConvertTable.plist", "wb") as f:
    plistlib.dump(table, f, sort_keys=True)

# --- PPD ---
ppd = []
w = ppd.append
w('*PPD-Adobe: "4.3"')
w('*% Lobpress product description: the print options a job can carry.')
w('*% Free-text, number and size entries are pane fields; see docs/option-set.md.')
w('*FormatVersion: "4.3"')
w('*FileVersion: "1.0"')
w('*LanguageVersion: English')
w('*LanguageEncoding: ISOLatin1')
w('*PCFileName: "LOBPRESS.PPD"')
w('*Manufacturer: "Lobpress"')
w('*Product: "(Lobpress Print Server)"')
w('*ModelName: "Lobpress Print Server"')
w('*ShortNickName: "Lobpress Print Server"')
w('*NickName: "Lobpress Print Server"')
w('*PSVersion: "(3010.000) 0"')
w('*LanguageLevel: "3"')
w('*ColorDevice: True')
w('*DefaultColorSpace: CMYK')
w('*FileSystem: False')
w('*Throughput: "60"')
w('*TTRasterizer: Type42')
w('')
w('*OpenUI *PageSize/Page Size: PickOne')
w('*OrderDependency: 10 AnySetup *PageSize')
w('*DefaultPageSize: A4')
sizes = [("A4", "A4", 595, 842), ("A3", "A3", 842, 1191), ("Letter", "Letter", 612, 792)]
for k, t, x, y in sizes:
    w('*PageSize %s/%s: "<</PageSize[%d %d]>>setpagedevice"' % (k, t, x, y))
w('*CloseUI: *PageSize')
w('*OpenUI *PageRegion: PickOne')
w('*OrderDependency: 10 AnySetup *PageRegion')
w('*DefaultPageRegion: A4')
for k, t, x, y in sizes:
    w('*PageRegion %s/%s: "<</PageSize[%d %d]>>setpagedevice"' % (k, t, x, y))
w('*CloseUI: *PageRegion')
w('*DefaultImageableArea: A4')
for k, t, x, y in sizes:
    w('*ImageableArea %s/%s: "12 12 %d %d"' % (k, t, x - 12, y - 12))
w('*DefaultPaperDimension: A4')
for k, t, x, y in sizes:
    w('*PaperDimension %s/%s: "%d %d"' % (k, t, x, y))
w('')
groups = collections.OrderedDict()
for o in O:
    if o["kind"] in ("PickOne", "Boolean"):
        groups.setdefault(o["group"], []).append(o)
order = 20
for g, opts in groups.items():
    w('*OpenGroup: %s' % g)
    for o in opts:
        w('*OpenUI *%s/%s: %s' % (o["kw"], o["text"], o["kind"]))
        w('*OrderDependency: %d AnySetup *%s' % (order, o["kw"]))
        order += 1
        w('*Default%s: %s' % (o["kw"], o["default"]))
        for c in o["choices"]:
            w('*%s %s/%s: ""' % (o["kw"], c, c))
        w('*CloseUI: *%s' % o["kw"])
        if o["kw"] == "ChgPrintPaperSizeType":
            # libcups adds the "Custom" choice for a custom option; a plain "Custom"
            # choice would come back renamed.
            w('*CustomChgPrintPaperSizeType True/Custom Size: ""')
            w('*ParamCustomChgPrintPaperSizeType Length/Length: 1 points 1 1000000')
            w('*ParamCustomChgPrintPaperSizeType Width/Width: 2 points 1 1000000')
    w('*CloseGroup: %s' % g)
    w('')
cons = []
def both(a, ac, b, bc):
    cons.append('*UIConstraints: *%s %s *%s %s' % (a, ac, b, bc))
    cons.append('*UIConstraints: *%s %s *%s %s' % (b, bc, a, ac))
for side in ["Left", "Right", "Top", "Bottom", "MixSize"]:
    both("Punch", side, "PunchHoles", "None")
both("Punch", "MixSize", "PunchHoles", "HolesMulti")
for h in ["Holes2", "Holes3", "Holes4", "HolesMulti"]:
    both("Punch", "None", "PunchHoles", h)
both("ImpositionMode", "Off", "ImpositionCustomMode", "Nup")
both("ImpositionMode", "Off", "ImpositionCustomMode", "Booklet")
both("ImpositionMode", "Template", "ImpositionCustomMode", "Nup")
both("ImpositionMode", "Template", "ImpositionCustomMode", "Booklet")
both("ImpositionMode", "Job", "ImpositionCustomMode", "Advanced")
both("GraphicsTreatmentBase", "System", "GraphicsTreatmentMode", "Text")
both("PrinterMode", "Contone600dpi", "IQImageSettingToText1200dpi", "On")
both("OVSRGBAuto", "False", "OVRGBColorCorrect", "sRGBAutoAdjust")
w('*% Choices the server cannot combine')
ppd.extend(cons)
w('')
w('*% End of Lobpress.ppd')
with open(sys.argv[1] + "/Lobpress.ppd", "w", newline="\n") as f:
    f.write("\n".join(ppd) + "\n")

# --- option panes ---
# Every option a user sets has exactly one control, in exactly one pane. The keys
# below are not the user's: the conversion writes them from the pane keys (the
# joined imposition mode, the punch pair, the graphics treatment, the outline
# level, the trays' stock types) or the server alone uses them.
DERIVED = {"Punch", "PunchHoles", "ImpositionMode", "ImpositionCustomMode", "OutlineEmphasis",
           "GraphicsTreatmentBase", "GraphicsTreatmentMode", "ColorMode", "Fitting", "SheetDirection",
           "FinishSheetDirection", "ImpositionAutoDuplex", "CreepSetting", "RotationAngle", "FascicleMode",
           "NupLayout", "StockType", "BlankPapersFrontStockType", "BlankPapersBackStockType",
           "SeparatorsStockType", "Imposition1stStockType", "CoverPageStockType"}
BY_KW = {o["kw"]: o for o in O}
USER_SET = [o["kw"] for o in O if o["kind"] != "Table" and o["kw"] not in DERIVED] + ["OVRIPMode"]
# Server keywords a pane writes itself, in hidden controls that follow a user's
# choice through the rule engine's cooperation: the saved copy's file type and
# resolution, which the server reads in place of the save-file choice.
SAVE_FILE_TYPES = ["None", "TIFF", "PDF"]
SAVE_FILE_DPIS = ["300", "600", "1200"]
SAVE_FILE_DEFAULT_DPI = "600"
COMPANIONS = {"__OVSaveFile_FileType__": ("OVSaveFile", SAVE_FILE_TYPES, "None"),
              "__OVSaveFile_DPI__": ("OVSaveFile", SAVE_FILE_DPIS, SAVE_FILE_DEFAULT_DPI)}


def save_file_cooperation():
    rules = {}
    for value in SAVE:
        m = re.match(r"^(TIFF|PDF)(\d+)dpi$", value)
        file_type, dpi = (m.group(1), m.group(2)) if m else ("None", SAVE_FILE_DEFAULT_DPI)
        rules[value] = {"__OVSaveFile_FileType__": file_type, "__OVSaveFile_DPI__": dpi}
    return rules

# Values of the pane keys the conversion joins or splits (see PrintOptionConverter).
PUNCH_HOLES = ["None"] + ["%s%s" % (side, holes) for side in ["Left", "Right", "Top", "Bottom", "MixSize"]
                          for holes in ["Holes2", "Holes3", "Holes4", "HolesMulti"]
                          if not (side == "MixSize" and holes == "HolesMulti")]
PANE_CHOICES = {
    "ImpositionMode_ImpositionCustomMode": (["Off", "Template", "Nup", "Booklet"], "Off"),
    "ImpositionNup_NumOfPages": (["2up", "4up", "8up", "16up", "32up"], "2up"),
    "ImpositionBooklet_LayoutBaseFile": (["Left", "Right"], "Left"),
    "Punch_PunchHoles": (PUNCH_HOLES, "None"),
    "ChgPrintPaperSizeType": (["NoChange", "Custom"] + [p for p, _ in PAPERS], "NoChange"),
    "OVRIPMode": (["CPSI", "APPE"], "CPSI"),
}
PANE_BOOLEANS = {"ImpositionNup_Fitting": "False", "ImpositionBooklet_Fitting": "False"}

# Number fields: (min, max, default). The digits after the point set the field's step.
SIZE = ("0.00", "999.99", "0.00")
NUMBERS = {
    "Copies": ("1", "9999", "1"), "RecordSpecNumber": ("1", "9999", "1"),
    "ChgPrintPaperSizeLength": ("100.00", "999.99", "297.00"),
    "ChgPrintPaperSizeWidth": ("100.00", "999.99", "210.00"),
    "ImpositionBooklet_CreepTotalOffset": ("0.00", "99.99", "0.00"),
    "MinimumLineWidthValue": ("0.000", "2.000", "0.100"),
    "OVGamma": ("0.1", "5.0", "1.0"),
}
for kw in ("PrintPositionFrontWidthMag", "PrintPositionFrontLengthMag", "PrintPositionBackWidthMag",
           "PrintPositionBackLengthMag"):
    NUMBERS[kw] = ("50.0", "150.0", "100.0")
# Text fields: (byte limit, validation kind)
TEXTS = {"JobName": (127, None), "JobUserName": (63, "ASCII"), "AuthJobUserId": (63, "ASCII"),
         "MailAddress": (255, "EMAIL"), "PhysicalPageRange": (255, "NUMOFPAGE"),
         "LogicalPageRange": (255, "NUMOFPAGE")}
TEXT_BYTES = 255
PASSWORD_BYTES = 32
# Entry-field classes of text controls: a value the job needs may not be left
# empty; the mail address has its own field; every password is a password field.
NO_EMPTY_FIELD = "ComOrvanelKV2R4_PluginNoEmptyTextField"
FIELD_CLASSES = {"MailAddress": "ComOrvanelKV2R4_PluginMailAddressTextField", "AuthJobUserId": NO_EMPTY_FIELD}
PASSWORD_FIELD = "ComOrvanelKV2R4_PluginKeloPasswordTextField"

# English texts. A keyword or choice not named here reads as its words ("PaperSize" -> "Paper size").
TITLES = {
    "JobName": "Job name", "JobUserName": "User name", "AuthJobUserIdType": "User ID",
    "AuthJobUserId": "User ID", "AuthJobPassword": "Authentication password",
    "SecurityPrint": "Secure print", "SecurityPrintPassword": "Password",
    "RscPassword": "Resource password", "MailNotifyJobEnd": "Send an e-mail when the job ends",
    "MailAddress": "E-mail address", "Duplex": "2-sided printing", "Collate": "Collate",
    "Copies": "Copies", "OVInputSlot": "Paper tray", "StockName": "Stock name",
    "BlankPapersFrontTray": "Blank sheets before the job", "BlankPapersFrontStockName": "Stock name",
    "BlankPapersBackTray": "Blank sheets after the job", "BlankPapersBackStockName": "Stock name",
    "SeparatorsTray": "Separator sheets", "SeparatorsStockName": "Stock name",
    "Imposition1stTray": "First sheet of the imposition", "Imposition1stStockName": "Stock name",
    "CoverPageTray": "Cover sheet", "ChgPrintPaperSizeType": "Output paper size",
    "ChgPrintPaperSizeLength": "Length (mm)", "ChgPrintPaperSizeWidth": "Width (mm)",
    "PageSize": "Document size", "DocumentOrientation": "Orientation",
    "PhysicalPageRangeMode": "Pages to print", "PhysicalPageRange": "Page range",
    "LogicalPageRangeMode": "Document pages to print", "LogicalPageRange": "Page range",
    "RecordDiv": "Split the job by", "RecordSpec": "Print only one record", "RecordSpecNumber": "Record",
    "ImpositionMode_ImpositionCustomMode": "Imposition", "ImpositionTemplate": "Template",
    "ImpositionNup_NumOfPages": "Pages per sheet", "ImpositionNup_Fitting": "Scale pages to fit (N-up)",
    "ImpositionBooklet_LayoutBaseFile": "Booklet binding",
    "ImpositionBooklet_Fitting": "Scale pages to fit (booklet)",
    "ImpositionBooklet_CreepTotalOffset": "Booklet creep (mm)",
    "ImpositionVariablePrintMode": "Imposed form", "ImpositionFormName": "Form",
    "ImpositionFormPositionWidth": "Form position across (mm)",
    "ImpositionFormPositionLength": "Form position along (mm)",
    "ImpositionPaginationMode": "Imposed page numbers", "ImpositionPaginationTemplate": "Template",
    "ImpositionWaterMark": "Imposed watermark", "ImpositionWaterMarkName": "Watermark",
    "PaginationMode": "Page numbers", "PaginationTemplate": "Template",
    "VariablePrintMode": "Form overlay", "FormName": "Form",
    "FormPositionWidth": "Form position across (mm)", "FormPositionLength": "Form position along (mm)",
    "OVFormNo": "Form number", "WaterMark": "Watermark", "WaterMarkName": "Watermark",
    "OptionMemo": "Option memo", "OptionMemoFile": "Memo file", "UserDefineMemo": "User memo",
    "UserDefineMemoFile": "Memo file", "MemoComment": "Comment memo", "MemoCommentContent": "Comment",
    "Punch_PunchHoles": "Punch", "CreaseNum": "Number of creases", "OVOutputBin": "Output tray",
    "Staple": "Staple", "Fold": "Fold", "CreaseMode": "Crease",
    "TopAndTailTrimFinishSize": "Top and tail trim: finished size (mm)",
    "TopAndTailTrimRearCutSize": "Top and tail trim: rear cut (mm)",
    "TopAndTailTrimFrontCutSize": "Top and tail trim: front cut (mm)",
    "TrimmerFinishedSize": "Trimmer: finished size (mm)", "TrimmerCutSize": "Trimmer: cut (mm)",
    "MinimumLineWidthValue": "Minimum line width (mm)", "OutlineEmphasisLevel": "Outline emphasis",
    "GraphicsTreatmentEx": "Graphics treatment", "PrinterMode": "Printer mode",
    "IQImageSettingToText": "Image settings for text (600 dpi)",
    "IQImageSettingToText1200dpi": "Image settings for text (1200 dpi)",
    "IndividualGraphicsScreen": "Graphics screen (600 dpi)",
    "IndividualGraphicsScreen1200dpi": "Graphics screen (1200 dpi)", "ImageProfile": "Image profile",
    "OVGamma": "Gamma", "ImageUserAdjust": "User image adjustment", "ImageUserAdjustName": "Adjustment",
    "TextUserAdjust": "User text adjustment", "TextUserAdjustName": "Adjustment",
    "ColorModel": "Colour model", "OVRGBColorCorrect": "RGB colour correction",
    "OVSRGBAuto": "Automatic sRGB correction", "OVSRGBAutoType": "Automatic correction",
    "OVRIPMode": "RIP", "OVSaveFile": "Save a copy as", "JobFolder": "Job folder",
    "MemoCommentFont": "Comment font", "DensityAdjustProfile": "Density adjustment",
    "CalibrationFile": "Calibration", "DeviceLinkProfile": "Device-link profile", "NormalizerFile": "Normalizer",
    "TrappingFile": "Trapping",
}
# The text of a resource popup's "none" choice; "None" unless named here.
RESOURCE_NONE_TEXTS = {"JobFolder": "Common folder", "CalibrationFile": "As the printer is calibrated",
                       "ImpositionTemplate": "Choose a template", "ImpositionFormName": "Choose a form",
                       "ImpositionPaginationTemplate": "Choose a template",
                       "ImpositionWaterMarkName": "Choose a watermark", "PaginationTemplate": "Choose a template",
                       "FormName": "Choose a form", "WaterMarkName": "Choose a watermark",
                       "OptionMemoFile": "Choose a memo", "UserDefineMemoFile": "Choose a memo",
                       "ImageUserAdjustName": "Choose an adjustment", "TextUserAdjustName": "Choose an adjustment",
                       "MemoCommentFont": "As the server sets it"}
for i in range(1, 6):
    TITLES["CreasePosition%d" % i] = "Crease %d (mm)" % i
    TITLES["CreaseDirection%d" % i] = ""
    TITLES["CreasePressureLevel%d" % i] = ""
for side in ("Front", "Back"):
    TITLES["PrintPosition%sWidth" % side] = "Shift across (mm)"
    TITLES["PrintPosition%sLength" % side] = "Shift along (mm)"
    TITLES["PrintPosition%sWidthMag" % side] = "Scale across (%)"
    TITLES["PrintPosition%sLengthMag" % side] = "Scale along (%)"
CHOICE_TEXTS = {
    "None": "None", "DuplexNoTumble": "Long-edge binding", "DuplexTumble": "Short-edge binding",
    "Auto": "Automatic", "TrayMSI": "Bypass tray", "TrayInterposer": "Interposer",
    "TraySystemSetting": "As the printer is set", "TrayJobSameTray": "Same tray as the job",
    "TrayStock": "Stock by name", "NoChange": "As the document", "Custom": "Custom size", "Appoint": "Range",
    "Nup": "N-up", "Booklet": "Booklet", "UseForm": "Use a form", "CPSI": "CPSI", "APPE": "APPE",
    "Contone600dpi": "Contone 600 dpi", "Halftone1200dpi": "Halftone 1200 dpi",
    "JobImage": "Job (images)", "JobText": "Job (text)", "CMYK1": "CMYK 1", "CMYK2": "CMYK 2",
    "sRGBAutoOnSitePhoto": "sRGB auto: on-site photo", "AdobeRGB": "Adobe RGB",
    "HolesMulti": "Multiple holes", "MixSize": "Mixed sizes", "sRGB": "sRGB", "RGB": "RGB",
    "sRGBAutoAdjust": "sRGB auto: adjust", "sRGBAutoPerson": "sRGB auto: people",
    "sRGBAutoScene": "sRGB auto: scenery", "Gray": "Grey",
    "Toptray": "Top tray", "Stackertray": "Stacker tray", "Stackertray2": "Stacker tray 2",
    "Autochange": "Stacker tray (changing over)", "Documentfinishing": "External finisher",
    "Stackertoptray": "Stacker top tray", "P7finishertray": "Finisher tray",
    "P7finishertoptray": "Finisher top tray", "Stackertoptray2": "Stacker top tray 2", "Bin": "Bin",
    "Pdl": "As the document's PDL says", "MixSizeCorner": "Corner, mixed sizes", "MixSizeEdge": "Edge, mixed sizes",
    "SaddleInside": "Saddle, inside", "SaddleOutside": "Saddle, outside", "Saddle": "Saddle",
    "TopEdge4": "Top edge, 4 staples", "BottomEdge4": "Bottom edge, 4 staples",
    "LeftEdge4": "Left edge, 4 staples", "RightEdge4": "Right edge, 4 staples",
    "BifoldInside": "Bi-fold, inside", "BifoldOutside": "Bi-fold, outside", "Bifold": "Bi-fold",
    "ZfoldRightBind": "Z-fold, right binding", "ZfoldLeftBind": "Z-fold, left binding",
    "MixSizeZfold": "Z-fold, mixed sizes", "C_TrifoldInside": "C-tri-fold, inside",
    "C_TrifoldOutside": "C-tri-fold, outside", "Z_TrifoldInside": "Z-tri-fold, inside",
    "Z_TrifoldOutside": "Z-tri-fold, outside", "SaddleFold": "Saddle fold", "CTriFold": "C-tri-fold",
    "ZTriFold": "Z-tri-fold", "ZFoldRightBind": "Z-fold, right binding", "ZFoldLeftBind": "Z-fold, left binding",
    "DoubleGateFold": "Double gate fold", "ParallelFold": "Parallel fold",
    "3LineAccordionFold": "Accordion, 3 lines", "4LineAccordionFold": "Accordion, 4 lines",
    "5LineAccordionFold": "Accordion, 5 lines",
}


def words(name):
    """'ChgPrintPaperSizeType' -> 'Chg print paper size type'."""
    parts = re.findall(r"\d+x\d+|[A-Z]\d+|[A-Z]+(?![a-z])|[A-Z]?[a-z]+|\d+", name)
    text = " ".join(p if p.isupper() else p.lower() for p in parts) or name
    return text[0].upper() + text[1:]


def choice_text(choice):
    if choice in CHOICE_TEXTS:
        return CHOICE_TEXTS[choice]
    m = re.match(r"^(Left|Right|Top|Bottom|MixSize)(Holes\d|HolesMulti)$", choice)
    if m:
        side = CHOICE_TEXTS.get(m.group(1), m.group(1))
        holes = CHOICE_TEXTS.get(m.group(2)) or "%s holes" % m.group(2)[5:]
        return "%s, %s" % (side, holes[0].lower() + holes[1:])
    m = re.match(r"^(Tray|Form|Screen|Profile|Level|Emphasis)(\d+)$", choice)
    if m:
        return "%s %s" % (m.group(1), m.group(2))
    m = re.match(r"^(TIFF|PDF)(\d+)dpi$", choice)
    if m:
        return "%s, %s dpi" % (m.group(1), m.group(2))
    m = re.match(r"^(\d+)up$", choice)
    if m:
        return "%s pages" % m.group(1)
    return words(choice)


def choices_of(kw):
    if kw in PANE_CHOICES:
        return PANE_CHOICES[kw]
    if kw == "PageSize":
        return [k for k, _ in BY_KW[kw]["extra"]["items"]], "A4"
    o = BY_KW[kw]
    return o["choices"], o["default"]


# The panes, in tab order: (bundle, role or None, title, rows). A row is a keyword,
# or a keyword with its child controls: (keyword, [children], enabling choice or
# None, children beside it). Long panes have two columns.
def tray(kw, stock):
    return (kw, [stock], "TrayStock", False)


def switch(kw, child, on="True"):
    return (kw, [child], on, False)


PANES = [
    ("Page", None, "Page", [
        ["Copies", "Collate", "Duplex", "PageSize", "DocumentOrientation", tray("OVInputSlot", "StockName")],
        [("ChgPrintPaperSizeType", ["ChgPrintPaperSizeLength", "ChgPrintPaperSizeWidth"], "Custom", False),
         switch("PhysicalPageRangeMode", "PhysicalPageRange", "Appoint"),
         switch("LogicalPageRangeMode", "LogicalPageRange", "Appoint")]]),
    ("Sheets", None, "Sheets", [
        [tray("BlankPapersFrontTray", "BlankPapersFrontStockName"),
         tray("BlankPapersBackTray", "BlankPapersBackStockName"),
         tray("SeparatorsTray", "SeparatorsStockName"), "CoverPageTray"],
        ["RecordDiv", switch("RecordSpec", "RecordSpecNumber")]]),
    ("Layout", None, "Layout", [
        [switch("ImpositionMode_ImpositionCustomMode", "ImpositionTemplate", "Template"),
         "ImpositionNup_NumOfPages", "ImpositionNup_Fitting", "ImpositionBooklet_LayoutBaseFile",
         "ImpositionBooklet_Fitting", "ImpositionBooklet_CreepTotalOffset",
         tray("Imposition1stTray", "Imposition1stStockName")],
        [switch("ImpositionVariablePrintMode", "ImpositionFormName", "UseForm"),
         "ImpositionFormPositionWidth", "ImpositionFormPositionLength",
         switch("ImpositionPaginationMode", "ImpositionPaginationTemplate", "Template"),
         switch("ImpositionWaterMark", "ImpositionWaterMarkName")]]),
    ("Finishing", None, "Finishing", [
        ["Punch_PunchHoles", "CreaseMode", "CreaseNum"]
        + [("CreasePosition%d" % i, ["CreaseDirection%d" % i, "CreasePressureLevel%d" % i], None, True)
           for i in range(1, 6)],
        ["OVOutputBin", "Staple", "Fold", "TopAndTailTrimFinishSize", "TopAndTailTrimRearCutSize", "TopAndTailTrimFrontCutSize",
         "TrimmerFinishedSize", "TrimmerCutSize"]]),
    ("PrintPosition", "Front", "Front position", [
        ["PrintPositionFrontWidth", "PrintPositionFrontWidthMag", "PrintPositionFrontLength",
         "PrintPositionFrontLengthMag"]]),
    ("PrintPosition", "Back", "Back position", [
        ["PrintPositionBackWidth", "PrintPositionBackWidthMag", "PrintPositionBackLength",
         "PrintPositionBackLengthMag"]]),
    ("Quality", None, "Image quality", [
        ["PrinterMode", "IQImageSettingToText", "IQImageSettingToText1200dpi", "IndividualGraphicsScreen",
         "IndividualGraphicsScreen1200dpi", "GraphicsTreatmentEx", "OutlineEmphasisLevel"],
        ["MinimumLineWidthValue", "OVGamma", "ImageProfile", switch("ImageUserAdjust", "ImageUserAdjustName"),
         switch("TextUserAdjust", "TextUserAdjustName"), "DensityAdjustProfile"]]),
    ("Color", None, "Colour and output", [
        ["ColorModel", "CalibrationFile", "DeviceLinkProfile", "OVRGBColorCorrect",
         switch("OVSRGBAuto", "OVSRGBAutoType")],
        ["OVRIPMode", "NormalizerFile", "TrappingFile", ("OVSaveFile", ["__OVSaveFile_FileType__", "__OVSaveFile_DPI__"], None, False)]]),
    ("Stamp", None, "Forms and memos", [
        [switch("PaginationMode", "PaginationTemplate", "Template"),
         switch("VariablePrintMode", "FormName", "UseForm"), "FormPositionWidth", "FormPositionLength",
         "OVFormNo", switch("WaterMark", "WaterMarkName")],
        [switch("OptionMemo", "OptionMemoFile"), switch("UserDefineMemo", "UserDefineMemoFile"),
         ("MemoComment", ["MemoCommentContent", "MemoCommentFont"], "True", False)]]),
    ("Job", None, "Job", [
        ["JobName", "JobUserName", ("AuthJobUserIdType", ["AuthJobUserId"], "Input", False), "AuthJobPassword",
         "RscPassword", "JobFolder"],
        [switch("SecurityPrint", "SecurityPrintPassword"), switch("MailNotifyJobEnd", "MailAddress")]]),
]

# Rules the rule engine applies across options: (keyword, value, other keyword, its
# value, what to restore on the other). Each conflict is asked from both sides.
# The PPD's own constraints between options the panes hold come first.
RULES = [
    ("PrinterMode", "Contone600dpi", "IQImageSettingToText1200dpi", "On", "Off"),
    ("IQImageSettingToText1200dpi", "On", "PrinterMode", "Contone600dpi", "Halftone1200dpi"),
    ("OVSRGBAuto", "False", "OVRGBColorCorrect", "sRGBAutoAdjust", "sRGB"),
    ("OVRGBColorCorrect", "sRGBAutoAdjust", "OVSRGBAuto", "False", "True"),
]
# Imposing needs a known sheet: N-up and booklets (Layout) are laid out on the
# output paper size of the Page pane.
for mode in ("Nup", "Booklet"):
    RULES.append(("ImpositionMode_ImpositionCustomMode", mode, "ChgPrintPaperSizeType", "NoChange", "A3"))
    RULES.append(("ChgPrintPaperSizeType", "NoChange", "ImpositionMode_ImpositionCustomMode", mode, "Off"))



def restore_cycles(rules):
    """Chains of rules whose restores undo each other: a restore sets an option,
    whose own rules then fire and change back a value set earlier in the chain
    (the user's choice or an earlier restore). The engine would ask round and
    round; the option set must hold no such chain."""
    by_source = collections.defaultdict(list)
    for rule in rules:
        by_source[(rule[0], rule[1])].append(rule)
    found = []

    def walk(chain, fixed):
        _, _, other, _, restore = chain[-1]
        for rule in by_source[(other, restore)]:
            _, _, target, target_value, target_restore = rule
            if fixed.get(target, target_value) != target_value:
                continue  # the chain's own value does not conflict
            if target in fixed:
                found.append(chain + [rule])
            elif rule not in chain:
                walk(chain + [rule], dict(fixed, **{target: target_restore}))

    for rule in rules:
        walk([rule], {rule[0]: rule[1], rule[2]: rule[4]})
    return found


cycles = restore_cycles(RULES)
assert not cycles, cycles


def rows_of(pane):
    for column in pane[3]:
        for row in column:
            yield row if isinstance(row, tuple) else (row, [], None, False)


def description(kw, beside=False):
    o = BY_KW.get(kw, {"kind": None})
    kind = o["kind"]
    d = {"mainKeyword": kw, "text": kw if TITLES.get(kw, words(kw)) else ""}
    if kw in COMPANIONS:
        _, values, default = COMPANIONS[kw]
        return {"mainKeyword": kw, "text": "", "control_type": "PopupButton", "default": default, "isHidden": True,
                "choices": [{"choice": c, "text": c} for c in values]}
    if kw in PANE_BOOLEANS or kind == "Boolean":
        default = PANE_BOOLEANS.get(kw) or o["default"]
        d.update(control_type="CheckBox", default=default,
                 choices=[{"choice": "True", "text": kw}, {"choice": "False", "text": kw}])
    elif kw in NUMBERS or kind in ("Number", "Size", "Magnification", "LineWidth", "Decimal"):
        low, high, default = NUMBERS.get(kw, SIZE)
        d.update(control_type="TextField_number", min=low, max=high, default=default,
                 desc_text="%@ - %@")
    elif kind == "Resource":
        # The none value is empty, as a free-text field left blank: the checks
        # before printing ask for a name where the job needs one.
        # Editable: a name the server did not list (or no server answered) may be
        # typed, with the free-text fields' byte limit.
        d.update(control_type="PopupButton", default="", server_list=o["list"], isEditable=True,
                 max_byte=TEXT_BYTES, choices=[{"choice": "", "text": "%s_None" % kw}])
    elif kind == "Password":
        d.update(control_type="SecureTextField_text", max_byte=PASSWORD_BYTES, text_type="ASCII",
                 text_field_class=PASSWORD_FIELD)
    elif kind == "Text":
        limit, check = TEXTS.get(kw, (TEXT_BYTES, None))
        d.update(control_type="TextField_text", max_byte=limit, default="")
        if check:
            d["text_type"] = check
        if kw in FIELD_CLASSES:
            d["text_field_class"] = FIELD_CLASSES[kw]
    else:
        values, default = choices_of(kw)
        d.update(control_type="PopupButton", default=default,
                 choices=[{"choice": c, "text": "%s_%s" % (kw, c)} for c in values])
    if beside:
        d["holizontally"] = True
    return d


def write_strings(path, what, strings):
    def quoted(text):
        return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("/* %s: written by scripts/generate-option-set.py. */\n" % what)
        for key, text in strings.items():
            f.write("%s = %s;\n" % (quoted(key), quoted(text)))


pane_root = sys.argv[3] if len(sys.argv) > 3 else os.path.join(
    os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "Lobpress", "plugins", "panes", "bundles")
placed = collections.OrderedDict()   # keyword -> pane name
bundles = collections.OrderedDict()  # bundle -> {"ui": ..., "strings": ..., "layout": ...}
for pane in PANES:
    bundle, role, title, columns = pane
    pane_name = bundle + ("+" + role if role else "")
    entry = bundles.setdefault(bundle, {"ui": {}, "strings": collections.OrderedDict(), "layout": {},
                                        "titles": collections.OrderedDict()})
    for kw, children, enable, beside in rows_of(pane):
        for k in [kw] + children:
            assert k not in placed, "%s in %s and %s" % (k, placed[k], pane_name)
            placed[k] = pane_name
        d = description(kw)
        if children:
            d["other_controls"] = children
            if enable:
                d["other_controls_enable_choice"] = enable
        entry["ui"][kw] = d
        for c in children:
            entry["ui"][c] = description(c, beside)
    layout = {"panelName": "PaneTitle" + ("_" + role if role else ""),
              "columns": [[r if isinstance(r, str) else r[0] for r in column] for column in columns]}
    if role:
        entry["layout"].setdefault("roles", {})[role] = layout
    else:
        entry["layout"] = layout
    entry["titles"]["PaneTitle" + ("_" + role if role else "")] = title
missing = [k for k in USER_SET if k not in placed]
extra = [k for k in placed if k not in USER_SET and k not in COMPANIONS]
assert not missing and not extra, (missing, extra)

for kw, value, other, other_value, restore in RULES:
    for entry in bundles.values():
        if kw in entry["ui"]:
            rule = entry["ui"][kw].setdefault("conflict", {}).setdefault(value, {})
            rule.setdefault(other, {})[other_value] = {"restore": restore}

for entry in bundles.values():
    if "OVSaveFile" in entry["ui"]:
        entry["ui"]["OVSaveFile"]["cooperation"] = save_file_cooperation()

for bundle, entry in bundles.items():
    strings = entry["strings"]
    for kw, d in entry["ui"].items():
        title = TITLES.get(kw, words(kw))
        if d["text"]:
            strings[kw] = title
        for c in d.get("choices", []):
            if "server_list" in d:
                strings[c["text"]] = RESOURCE_NONE_TEXTS.get(kw, "None")
            elif d["control_type"] == "PopupButton" and kw not in COMPANIONS:
                strings[c["text"]] = choice_text(c["choice"])
    folder = os.path.join(pane_root, bundle)
    os.makedirs(os.path.join(folder, "en.lproj"), exist_ok=True)
    with open(os.path.join(folder, "UI.plist"), "wb") as f:
        plistlib.dump(entry["ui"], f, sort_keys=True)
    with open(os.path.join(folder, "PaneLayout.plist"), "wb") as f:
        plistlib.dump(entry["layout"], f, sort_keys=True)
    # The controls' texts are the "UI" table's; the pane's title is the bundle's default table's.
    write_strings(os.path.join(folder, "en.lproj", "UI.strings"), "Texts of the %s pane's controls" % bundle, strings)
    write_strings(os.path.join(folder, "en.lproj", "Localizable.strings"), "Title of the %s pane" % bundle,
                  entry["titles"])

tree = {"items": [{"bundleName": b + ("+" + r if r else ""), "mainAlias": t} for b, r, t, _ in PANES]}
with open(sys.argv[1] + "/PanesTree.plist", "wb") as f:
    plistlib.dump(tree, f, sort_keys=True)

# --- docs ---
KIND = {"PickOne": "pick one (PPD)", "Boolean": "boolean (PPD)", "Text": "text field", "Number": "number field",
        "Size": "size field (mm; 1/14400 in canonical)", "Password": "job password (encrypted in canonical)",
        "Internal": "pane key (internal form only)", "Table": "server keyword (written by the conversion)",
        "Magnification": "percent field (server offset in canonical)", "LineWidth": "mm field (1/1000 mm in canonical)",
        "Decimal": "decimal field", "PageSize": "pick one (PPD)",
        "Resource": "server resource (popup of the server's list; travels as text)"}
def kind_column(o):
    if o["kw"] in COMPANIONS:
        return "server keyword (set by its pane from %s)" % COMPANIONS[o["kw"]][0]
    return KIND[o["kind"]]


def pane_column(kw):
    if kw in COMPANIONS:
        return "%s (hidden: follows %s)" % (placed[kw], COMPANIONS[kw][0])
    return placed.get(kw, "—")


d = []
d.append("# The product option set\n")
d.append("Lobpress.app carries one product option set: the PPD `Resources/Lobpress.ppd` (read through libcups) "
         "and the convert table `Resources/ConvertTable.plist` (named by \"convertTableFileName\" in "
         "miscellaneous.plist). Together they name every option a job can carry. Choice and boolean options are "
         "PPD options; free text, numbers, sizes and names from the print server's resource lists (a popup of "
         "the destination server's list; a name is no PPD choice) are pane fields that only the convert table "
         "knows. Keywords "
         "without a tag stay on this side: pane keys that the conversion joins or splits, and PPD options the "
         "server learns through other keywords.\n")
d.append("Tag values: a choice travels as the number in brackets; `Name%d` families travel as the number plus "
         "the offset shown; booleans travel as true/false (1/0 in the option string); text and numbers travel "
         "as text (OVGamma times 10).\n")
d.append("Pane: the option pane whose control sets the option (a role pane is \"Bundle+Role\"); \"—\" marks a "
         "keyword that the conversion writes or derives, which no pane shows. The panes' controls, texts and layouts "
         "are written from the same list (`Lobpress/plugins/panes/bundles/`), and so is the panes tree "
         "`Resources/PanesTree.plist`.\n")
d.append("| keyword | kind | choices | tag | pane |")
d.append("|---|---|---|---|---|")
for o in O:
    e = table.get(o["kw"], {})
    if e.get("items"):
        ch = ", ".join("%s (%s%d)" % (it["optionKeyword"], "+" if it["optionKeyword"].endswith("%d") else "", it["tagValue"])
                       for it in e["items"])
        if o["kw"] == "ChgPrintPaperSizeType":
            ch = "NoChange (0), Custom (255; the PPD's custom size), and every paper type of the imposition paper table (its typeNum)"
        if o.get("choices") and any(i["optionKeyword"].endswith("%d") for i in e["items"]):
            ch += "; PPD choices: " + ", ".join(o["choices"])
    elif o.get("choices"):
        ch = ", ".join(o["choices"])
    else:
        ch = o.get("note", "") or ""
    if o["kind"] == "Boolean" and not o["tag"]:
        ch = "True, False"
    d.append("| %s | %s | %s | %s | %s |" % (o["kw"].replace("_", "\\_"), kind_column(o), ch.replace("|", "/"),
                                               (o["tag"] or "—").replace("_", "\\_"), pane_column(o["kw"])))
d.append("")
d.append("""## Forms and conversions

- Internal form (as the panes hold it) -> canonical form: `PrintOptionConverter::convertToCanonicalPpdKeyword`.
  Pane keys: "Punch_PunchHoles" becomes "Punch" and "PunchHoles"; "GraphicsTreatmentEx" gives
  "GraphicsTreatmentBase" and "GraphicsTreatmentMode"; "OutlineEmphasisLevel" gives "OutlineEmphasis";
  "AuthJobUserIdType" "Login" fills "AuthJobUserId" with the login name; the imposition pane keys
  ("ImpositionMode_ImpositionCustomMode", "ImpositionNup_*", "ImpositionBooklet_*") become the server's layout
  keywords (ImpositionMode ... SheetSizeWidth, "ColorMode" always "Gray": the imposition's own colour mode,
  not the print colour "ColorModel"). Sizes go from mm to 1/14400 inch, print-position magnifications from
  percent to (percent - 100) x 10, "MinimumLineWidthValue" from mm to 1/1000 mm; crease positions are
  counted from the other edge of the sheet.
- Canonical form -> tag form: `PrintOptionConverter::toInputMgrFormat`, driven by ConvertTable.plist.
  "CL_RGBMD" comes back as "OVRGBColorCorrect"; "SP_SAVEFT" with "SP_TFDPI" (from the pane keys
  "__OVSaveFile_FileType__" and "__OVSaveFile_DPI__") comes back as "OVSaveFile" as well.
- Job passwords ("SecurityPrintPassword", "RscPassword", "AuthJobPassword") are encrypted in the canonical
  and tag forms by Resources/libencryption.so (AES-256-GCM, URL-safe base64 text; key file and format in
  Lobpress/options/encryption/encryption.h; `scripts/make-encryption-key.sh` makes the key). A password that
  cannot be encrypted fails the conversion and the job is not queued.
""")
with open(sys.argv[2], "w") as f:
    f.write("\n".join(d) + "\n")
print(len(O), "options,", len(table), "tags,", len(placed), "pane controls in", len(PANES), "panes")
