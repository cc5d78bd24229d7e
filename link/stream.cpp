// Stream records: reading frame descriptions and stream headers, and the frame items that carry frames.
#include "stream.h"

#include <cstdlib>
#include <cstring>

namespace
{

// Builds the value byte by byte, so p needs no alignment. Each byte is widened to DWORD before its
// shift, which keeps a high top byte out of a signed int's sign bit.
DWORD ReadLe32(const BYTE* p)
{
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

} // namespace

BOOL ParseFrameHeader(const BYTE* pDesc, size_t nDescLen, FrameInfo* pInfo)
{
    if (pDesc == nullptr || pInfo == nullptr || nDescLen < FRAME_DESC_SIZE)
        return FALSE;
    pInfo->m_byChannel = pDesc[36] & 0x0F;
    pInfo->m_byFrameType = pDesc[2] >> 6;
    pInfo->m_byInterlaced = pDesc[13];
    pInfo->m_dwSec = ReadLe32(pDesc + 20);
    pInfo->m_dwUsec = ReadLe32(pDesc + 24);
    // The size has 20 bits, and byte 2 also holds the frame type in its top two bits, hence the
    // mask. Bytes 34 12 01 (hex) give 0x11234, or 70196.
    pInfo->m_dwFrameSize = ((DWORD)(pDesc[2] & 0x0F) << 16) | ((DWORD)pDesc[1] << 8) | pDesc[0];
    // Dimensions are stored in units of 16 pixels: 45 gives 720, and the largest, 255, gives 4080,
    // which fits a WORD.
    pInfo->m_wWidth = (WORD)(pDesc[5] * 16);
    pInfo->m_wHeight = (WORD)(pDesc[4] * 16);
    return pInfo->m_wWidth != 0 && pInfo->m_wHeight != 0;
}

BOOL ReadStreamHeader(const BYTE* pMsg, size_t nLen, StreamHeader* pHeader)
{
    if (pMsg == nullptr || pHeader == nullptr || nLen < STREAM_HEADER_SIZE)
        return FALSE;
    memcpy(pHeader, pMsg, sizeof(StreamHeader));
    return TRUE;
}

BOOL IsAudioMessage(const BYTE* pMsg, size_t nLen)
{
    if (pMsg == nullptr || nLen < STREAM_HEADER_SIZE)
        return FALSE;
    return ReadLe32(pMsg + offsetof(StreamHeader, m_dwMarker)) == AUDIO_STREAM_MARKER;
}

const AudioBlock* GetAudioBlock(const BYTE* pMsg, size_t nLen, DWORD dwIndex)
{
    if (pMsg == nullptr || nLen < STREAM_HEADER_SIZE)
        return nullptr;
    DWORD dwMask = ReadLe32(pMsg + offsetof(StreamHeader, m_dwAudioMask));
    // dwIndex counts set bits and is not a channel number: with mask 0x05, index 0 is channel 0,
    // index 1 is channel 2, and index 2 is refused.
    if (dwIndex >= (DWORD)std::popcount(dwMask))
        return nullptr;
    size_t nOffset = STREAM_HEADER_SIZE + (size_t)dwIndex * AUDIO_BLOCK_SIZE;
    if (nOffset + AUDIO_BLOCK_SIZE > nLen)
        return nullptr;
    // The result points into pMsg, so it is valid only as long as that buffer is.
    return reinterpret_cast<const AudioBlock*>(pMsg + nOffset);
}

BOOL ParseLiveVideoMessage(const BYTE* pMsg, size_t nLen, FrameInfo* pInfo)
{
    if (pMsg == nullptr || pInfo == nullptr || nLen < LIVE_VIDEO_DATA_OFFSET || nLen > STREAM_BUFFER_SIZE)
        return FALSE;
    // ParseFrameHeader leaves some fields alone, so they must be cleared first.
    memset(pInfo, 0, sizeof(FrameInfo));
    BOOL bUsable = ParseFrameHeader(pMsg + LIVE_FRAME_DESC_OFFSET, FRAME_DESC_SIZE, pInfo);
    pInfo->m_dwDataLen = (DWORD)(nLen - LIVE_VIDEO_DATA_OFFSET);
    // A description claiming 5000 bytes when 4000 arrived is lowered to 4000, so readers stay
    // within the data.
    if (pInfo->m_dwFrameSize > pInfo->m_dwDataLen)
        pInfo->m_dwFrameSize = pInfo->m_dwDataLen;
    return bUsable;
}

FrameItem* NewFrameItem(DWORD nDataLen, DWORD nSpare)
{
    // Both counts are bounded by the reassembly buffer, so the sum cannot wrap.
    if (nDataLen > STREAM_BUFFER_SIZE || nSpare > STREAM_BUFFER_SIZE)
        return nullptr;
    size_t nSize = sizeof(FrameItem) + (size_t)nDataLen + nSpare;
    auto* pItem = static_cast<FrameItem*>(calloc(1, nSize));
    if (pItem != nullptr)
        pItem->m_info.m_dwDataLen = nDataLen;
    return pItem;
}

void DeleteFrameItem(void* pItem)
{
    free(pItem);
}

FrameItem* NewLiveFrameItem(const FrameInfo& info, const PacketHeader& header, const BYTE* pFrame)
{
    if (info.m_dwDataLen != 0 && pFrame == nullptr)
        return nullptr;
    FrameItem* pItem = NewFrameItem(info.m_dwDataLen, 1);
    if (pItem == nullptr)
        return nullptr;
    pItem->m_info = info;
    pItem->m_header = header;
    DWORD& dwWord1 = pItem->m_header.m_dwWord[1];
    // Clears the four channel bits before setting them, leaving the other flags intact; channel 5
    // adds 0x01400000.
    dwWord1 = (dwWord1 & ~(0xFu << 22)) | ((DWORD)(info.m_byChannel & 0x0F) << 22);
    if (info.m_dwDataLen != 0)
        memcpy(pItem->GetData(), pFrame, info.m_dwDataLen);
    return pItem;
}

FrameInfo* NewFrameInfoBlock(const BYTE* pMsg, DWORD nLen)
{
    if (nLen > STREAM_BUFFER_SIZE || (nLen != 0 && pMsg == nullptr))
        return nullptr;
    auto* pInfo = static_cast<FrameInfo*>(calloc(1, sizeof(FrameInfo) + (size_t)nLen));
    if (pInfo == nullptr)
        return nullptr;
    pInfo->m_dwDataLen = nLen;
    // The copy starts right after the FrameInfo, at byte 72, not at byte 88 where
    // FrameItem::GetData would look.
    if (nLen != 0)
        memcpy(pInfo + 1, pMsg, nLen);
    return pInfo;
}

// If malloc fails the capacity becomes 0, so GetWritePtr refuses any non-empty fragment. This
// relies on m_pData being declared before m_nCapacity.
CStreamBuffer::CStreamBuffer(DWORD nCapacity)
    : m_pData(static_cast<BYTE*>(malloc(nCapacity ? nCapacity : 1))), m_nCapacity(m_pData ? nCapacity : 0),
      m_nFill(0), m_bOverflow(FALSE)
{
}

CStreamBuffer::~CStreamBuffer()
{
    free(m_pData);
}

BYTE* CStreamBuffer::GetWritePtr(DWORD nLen)
{
    // The fill never exceeds the capacity, so the subtraction cannot wrap, as m_nFill + nLen
    // could. The flag stays set so that a smaller later fragment is not joined on after a gap.
    if (m_bOverflow || nLen > m_nCapacity - m_nFill)
    {
        m_bOverflow = TRUE;
        return nullptr;
    }
    return m_pData + m_nFill;
}

void CStreamBuffer::Commit(DWORD nLen)
{
    if (!m_bOverflow && nLen <= m_nCapacity - m_nFill)
        m_nFill += nLen;
}

void CStreamBuffer::Reset()
{
    m_nFill = 0;
    m_bOverflow = FALSE;
}
