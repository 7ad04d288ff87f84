#!/usr/bin/env python3
"""Writes the stand-in service's reply fixtures (fixtures/*.xml): one whole SOAP
envelope per file, in the shapes the resource service answers with. Run it after
changing a reply here; the tests read the files it writes."""

import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n'
        '<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" '
        'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
        'xmlns:ns1="orvanel:vktl">\n <SOAP-ENV:Body>\n')
TAIL = ' </SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n'


class Raw(str):
    """Markup that goes in as it is."""


def esc(s):
    return s.replace('&', '&amp;').replace('<', '&lt;')


def pair(k, v, typed=True):
    if v is None:
        return '<item key="%s"/>' % k
    if isinstance(v, Raw):
        return '<item key="%s">%s</item>' % (k, v)
    t = ' xsi:type="xsd:string"' if typed else ''
    return '<item key="%s"><val%s>%s</val></item>' % (k, t, esc(v))


def entry(pairs, typed=True):
    return '<item xsi:type="ns1:PropDict">' + ''.join(pair(k, v, typed) for k, v in pairs) + '</item>'


def arr(name, entries):
    return Raw('<%s xsi:type="ns1:PropArray">%s</%s>' % (name, ''.join(entries), name))


def resp(op, *children):
    return '  <ns1:%s>\n   %s\n  </ns1:%s>\n' % (op, '\n   '.join(children), op)


def write(name, body, raw=False):
    with open(os.path.join(HERE, name), 'w', encoding='utf-8') as f:
        f.write(body if raw else HEAD + body + TAIL)


def st(v):
    return '<status>%s</status>' % v


def main():
    os.makedirs(HERE, exist_ok=True)
    calib = [entry([('FileName', 'a.cal'), ('Comment', 'First'), ('UpdatedDateTime', '2026-01-01 10:00')]),
             entry([('Comment', 'Second'), ('FileName', 'b.cal'), ('UpdatedDateTime', '2026-01-02 11:00')]),
             entry([('FileName', 'c.cal'), ('UpdatedDateTime', '2026-01-03 12:00'), ('Other', 'ignored')]),
             entry([('FileName', 'd.cal'), ('Comment', None), ('UpdatedDateTime', '2026-01-04 13:00')], typed=False)]
    write('getCalibFileList.xml', resp('getCalibFileListResponse', arr('arry', calib), st('OK')))
    write('calib_status_error.xml', resp('getCalibFileListResponse', arr('arry', calib[:1]), st('Error')))

    write('getDeviceLinkFileList.xml', resp('getDeviceLinkFileListResponse',
          arr('arry', [entry([('Name', 'link1'), ('Comment', 'Press link'), ('ModifyTime', '2026-02-01')])]), st('OK')))
    write('devicelink_status_error.xml', resp('getDeviceLinkFileListResponse',
          arr('arry', [entry([('Name', 'link1')])]), st('RscExist')))
    write('getUserTrcProfileList.xml', resp('getUserTrcProfileListResponse',
          arr('resInfo', [entry([('Name', 'trc1'), ('Comment', 'Soft'), ('UpdatedDateTime', '2026-03-01')]),
                          entry([('Name', 'trc2'), ('Comment', ''), ('UpdatedDateTime', '2026-03-02')])]), st('OK')))
    # A status text that the enumeration does not list reads as 0.
    write('trc_status_error.xml', resp('getUserTrcProfileListResponse',
          arr('resInfo', [entry([('Name', 'trc1')])]), st('ok')))
    write('getDensityAdjustProfileList.xml', resp('getDensityAdjustProfileListResponse',
          arr('resInfo', [entry([('Name', 'dens1'), ('UpdatedDateTime', '2026-04-01'), ('Comment', 'Dark')])]),
          st('OK')))
    write('density_status_error.xml', resp('getDensityAdjustProfileListResponse', arr('resInfo', []), st('RscLocked')))

    fonts_std = [entry([('DisplayName', 'Ryumin Light'), ('FontName', 'Ryumin-Light')]),
                 entry([('FontName', 'Courier'), ('DisplayName', 'Courier')])]
    fonts_opt = [entry([('DisplayName', 'Midashi Go'), ('FontName', 'MidashiGo-MB31')])]
    write('getFontList.xml', resp('getFontListResponse', '<result>OK</result>',
          arr('stdFontList', fonts_std), arr('optFontList', fonts_opt)))
    write('font_result_error.xml', resp('getFontListResponse', '<result>Error</result>', arr('stdFontList', fonts_std)))

    jobres = [entry([('JobRecListName', 'Booklet'), ('JobRecListComment', '2-up'),
                     ('JobRecListDateTimeValue', '2026-05-01')]),
              entry([('JobRecListName', 'Cards'), ('JobRecListComment', '8-up'),
                     ('JobRecListDateTimeValue', '2026-05-02')])]
    write('GetJobResourceList.xml', resp('GetJobResourceListResponse', arr('resInfo', jobres), st('OK'),
          '<bResult>true</bResult>'))
    write('jobres_ndetail0_nostatus.xml', resp('GetJobResourceListResponse', arr('resInfo', jobres[:1]),
          '<nDetail>0</nDetail>'))
    write('jobres_ndetail0_error.xml', resp('GetJobResourceListResponse', arr('resInfo', jobres[:1]),
          st('InitializeError'), '<nDetail>0</nDetail>'))
    write('jobres_ndetail2_ok.xml', resp('GetJobResourceListResponse', arr('resInfo', jobres[:1]), st('OK'),
          '<nDetail>2</nDetail>'))
    write('jobres_bare.xml', resp('GetJobResourceListResponse', arr('resInfo', jobres[:1])))

    papers = arr('val', [entry([('Index', '3'), ('Name', 'Coated')]), entry([('Name', 'Plain'), ('Index', '5')]),
                         entry([('Index', '7'), ('Name', 'Gloss')])])
    write('getPrePostDeviceList.xml', resp('getPrePostDeviceResponse',
          '<dict xsi:type="ns1:PropDict" d="0">' + pair('Finisher1', 'Booklet Maker') + pair('CustomPaperArray', papers)
          + pair('Nested', Raw('<val xsi:type="ns1:PropDict">' + pair('Inner', 'x') + '</val>'))
          + pair('Inserter', 'Post Inserter', typed=False) + pair('Empty', None) + '</dict>', st('OK')))
    write('prepost_paper_without_index.xml', resp('getPrePostDeviceResponse',
          '<dict xsi:type="ns1:PropDict">' + pair('CustomPaperArray',
              arr('val', [entry([('Name', 'Z')]), entry([('Index', '1'), ('Name', 'A')]), entry([('Name', 'B')]),
                          entry([('Index', '4'), ('Name', 'D')]), entry([('Name', 'E')])])) + '</dict>', st('OK')))
    write('prepost_status_error.xml', resp('getPrePostDeviceResponse', '<dict/>', st('Error')))

    folders = Raw('<val xsi:type="ns1:PropArray"><item xsi:type="xsd:string">Hot</item><item>Proofs</item></val>')
    write('getJobFolderList.xml', resp('GetJobFolderListResponse',
          '<dict xsi:type="ns1:PropDict">' + pair('Other', 'x') + pair('FolderArray', folders) + '</dict>', st('OK')))
    write('jobfolder_empty.xml', resp('GetJobFolderListResponse',
          '<dict xsi:type="ns1:PropDict">' + pair('FolderArray', Raw('<val xsi:type="ns1:PropArray"/>'))
          + '</dict>', st('OK')))
    write('jobfolder_none.xml', resp('GetJobFolderListResponse',
          '<dict xsi:type="ns1:PropDict">' + pair('Other', 'x') + '</dict>', st('OK')))

    write('jobfolder_status_error.xml', resp('GetJobFolderListResponse',
          '<dict xsi:type="ns1:PropDict">' + pair('FolderArray', folders) + '</dict>', st('FileNotFound')))

    write('getFeederInfoList.xml', resp('getFeederInfoListResponse',
          arr('ary', [entry([('Number', '1'), ('Name', 'Tray 1')]), entry([('Name', 'Tray 2'), ('Number', '2')]),
                      '<item>loose text</item>']), st('OK')))
    write('getStackerInfoList.xml', resp('getStackerInfoListResponse',
          arr('ary', [entry([('Type', 'Finisher'), ('Number', '2')]), entry([('Type', 'Stacker'), ('Number', '3')])]),
          st('OK')))
    write('feeder_status_error.xml', resp('getFeederInfoListResponse',
          arr('ary', [entry([('Number', '1')])]), st('HostNotAllowed')))
    write('stacker_status_error.xml', resp('getStackerInfoListResponse', arr('ary', []), st('UnknownUserName')))

    # A production press as the option panes meet it: its paper trays (feeder
    # numbers), its output trays (destination types) and its finishers'
    # capabilities, each a string pair of the device dictionary.
    write('feeder_press.xml', resp('getFeederInfoListResponse',
          arr('ary', [entry([('Number', n), ('Name', 'Tray %s' % n)]) for n in ('2', '3', '5')]), st('OK')))
    write('stacker_press.xml', resp('getStackerInfoListResponse',
          arr('ary', [entry([('Type', t), ('Number', str(i))]) for i, t in enumerate(('9', '10'), 1)]), st('OK')))
    write('prepost_finishers.xml', resp('getPrePostDeviceResponse',
          '<dict xsi:type="ns1:PropDict">' + pair('doublePunch', 'true') + pair('triplePunch', 'false')
          + pair('quadPunch', 'no') + pair('doubleStitch', 'true') + pair('Finisher1', 'Booklet Maker')
          + '</dict>', st('OK')))
    # A folder and creaser with a corner stapler, and no punch.
    write('prepost_folder_creaser.xml', resp('getPrePostDeviceResponse',
          '<dict xsi:type="ns1:PropDict">' + pair('singleTop', 'true') + pair('saddleFoldNoStaple', 'true')
          + pair('creaserFoldAbility', 'true') + pair('specifiedPositionCreaseAbility', 'false')
          + pair('doublePunch', 'false') + '</dict>', st('OK')))

    # A production server's resources as the option panes meet them: each list with
    # names of its own, the watermarks with a hostile name (a tab, a line end and a
    # C1 control inside) and a huge one.
    def listed(name, comment):
        return entry([('Name', name), ('Comment', comment), ('UpdatedDateTime', '2026-06-01')])
    write('calib_press.xml', resp('getCalibFileListResponse', arr('arry', [
          entry([('FileName', 'Coated 2026-06'), ('Comment', 'Gloss'), ('UpdatedDateTime', '2026-06-01')]),
          entry([('FileName', 'Uncoated'), ('Comment', ''), ('UpdatedDateTime', '2026-06-02')])]), st('OK')))
    write('devicelink_press.xml', resp('getDeviceLinkFileListResponse', arr('arry', [
          entry([('Name', 'Press to proof'), ('Comment', ''), ('ModifyTime', '2026-06-01')])]), st('OK')))
    write('trc_press.xml', resp('getUserTrcProfileListResponse',
          arr('resInfo', [listed('Soft skin', 'portraits'), listed('High contrast', '')]), st('OK')))
    write('density_press.xml', resp('getDensityAdjustProfileListResponse',
          arr('resInfo', [listed('Dense blacks', '')]), st('OK')))
    write('font_press.xml', resp('getFontListResponse', '<result>OK</result>',
          arr('stdFontList', [entry([('DisplayName', 'Ryumin Light'), ('FontName', 'Ryumin-Light')])]),
          arr('optFontList', [entry([('DisplayName', 'Gothic MB101 Bold'), ('FontName', 'GothicMB101-Bold')])])))
    for kind, names in (('imposition', ['Saddle 4-up', 'Cards 8-up']), ('normalizer', ['PDF/X-4']),
                        ('trapping', ['Light trap']),
                        ('watermark', ['CONFIDENTIAL', 'Draft\tcopy\n\u0085now', 'W' * 4000]),
                        ('form', ['Invoice']), ('pagination', ['Folio bottom']), ('customnote', ['Approved']),
                        ('note', ['Proof note'])):
        write('jobres_%s.xml' % kind, resp('GetJobResourceListResponse', arr('resInfo', [
              entry([('JobRecListName', n), ('JobRecListComment', ''), ('JobRecListDateTimeValue', '2026-06-01')])
              for n in names]), st('OK')))
    write('jobfolder_press.xml', resp('GetJobFolderListResponse',
          '<dict xsi:type="ns1:PropDict">' + pair('FolderArray', Raw(
              '<val xsi:type="ns1:PropArray"><item>Hot</item><item>Proofs</item></val>')) + '</dict>', st('OK')))
    # A server that lists an entry's pairs in an order of its own, and names that
    # would show or go back as other names: the popups offer the names and the job
    # carries the one picked.
    write('calib_pair_orders.xml', resp('getCalibFileListResponse', arr('arry', [
          entry([('Comment', 'Uncoated stock'), ('FileName', 'Calib_B.cal'), ('UpdatedDateTime', '2026-06-03 09:00')]),
          entry([('FileName', 'Calib_A.cal'), ('Comment', 'Coated stock'), ('UpdatedDateTime', '2026-06-04 10:00')]),
          entry([('UpdatedDateTime', '2026-06-05 11:00'), ('Comment', 'No name at all')])]), st('OK')))
    write('devicelink_pair_orders.xml', resp('getDeviceLinkFileListResponse', arr('arry', [
          entry([('ModifyTime', '2026-06-01 08:00'), ('Comment', 'Proof'), ('Name', 'Press to proof')]),
          entry([('Name', 'None'), ('Comment', 'A profile of that name'), ('ModifyTime', '2026-06-02 08:00')]),
          entry([('Name', 'DL\tTab'), ('Comment', ''), ('ModifyTime', '2026-06-03 08:00')]),
          entry([('Name', 'Good\u202efdp.icc'), ('Comment', ''), ('ModifyTime', '2026-06-04 08:00')]),
          entry([('Name', 'L' * 256), ('Comment', ''), ('ModifyTime', '2026-06-05 08:00')]),
          entry([('Name', 'Shown clean'), ('Comment', 'Right\u202eto left'), ('ModifyTime', '2026-06-06 08:00')])]),
          st('OK')))
    write('font_same_names.xml', resp('getFontListResponse', '<result>OK</result>',
          arr('stdFontList', [entry([('DisplayName', 'Helvetica'), ('FontName', 'Helvetica')]),
                              entry([('FontName', 'Helvetica-Narrow'), ('DisplayName', 'Helvetica')])]),
          arr('optFontList', [entry([('DisplayName', 'Gothic\u202eMB101'), ('FontName', 'GothicMB101-Bold')]),
                              entry([('DisplayName', 'Tabbed'), ('FontName', 'Tab\tFont')])])))
    # Finishers named without a word on what they can do.
    write('prepost_devices_only.xml', resp('getPrePostDeviceResponse',
          '<dict xsi:type="ns1:PropDict">' + pair('Finisher1', 'Booklet Maker') + pair('Stacker1', 'High capacity')
          + '</dict>', st('OK')))
    # Every staple and fold capability reported, with one stapler and no folder.
    write('prepost_full_report.xml', resp('getPrePostDeviceResponse',
          '<dict xsi:type="ns1:PropDict">' + ''.join(pair(k, 'true' if k == 'doubleStitch' else 'false') for k in (
              'singleTop', 'singleBottom', 'doubleStitch', 'saddleFoldStaple', 'singleStitch', 'quadStitch',
              'saddleFoldNoStaple', 'zFold', 'triFoldC', 'triFoldZ')) + '</dict>', st('OK')))
    # A reply that is no XML at all.
    write('not_xml.xml', '<this is <not> xml', raw=True)

    # Lists the server holds nothing in.
    write('calib_none.xml', resp('getCalibFileListResponse', arr('arry', []), st('OK')))
    write('jobres_none.xml', resp('GetJobResourceListResponse', arr('resInfo', []), st('OK')))

    for op in ['getCMYKInputProfileList', 'getRGBInputProfileList', 'getOutputProfileList', 'getColorSubstListData',
               'getSpotColorAllInfoListData', 'getCmsSpotGetAllListData']:
        write(op + '.xml', resp(op + 'Response', arr('resInfo', [entry([('Name', 'x')])]), st('OK')))

    # The response element under no prefix, in another namespace.
    write('calib_other_prefix.xml',
          '<env:Envelope xmlns:env="http://schemas.xmlsoap.org/soap/envelope/">'
          '<env:Body><getCalibFileListResponse xmlns="urn:elsewhere" xmlns:v="orvanel:vktl" '
          'xmlns:i="http://www.w3.org/2001/XMLSchema-instance">'
          '<arry><item i:type="v:PropDict"><item key="FileName"><val>z.cal</val></item></item></arry>'
          '<status>OK</status>'
          '</getCalibFileListResponse></env:Body></env:Envelope>', raw=True)


if __name__ == '__main__':
    main()
